"""A table for the runner's own test (runner_test.py): one row of each
verdict, over a check of the native build that takes a second, and the
table's control rows, each of which a lenient verdict would take for
caught."""
import faults
from faults import Fault

TOO_LONG = faults.TOO_LONG[0]
ACCEPTS_ANY_LENGTH = ("  return false;\n", "  return true;\n")
ROWS = [
    Fault("a_fault_its_test_catches", "native", "operations/text_length.cpp", *ACCEPTS_ANY_LENGTH,
          [TOO_LONG], all_of=["Which is: 87"]),
    Fault("a_change_its_test_does_not_see", "native", "operations/text_length.cpp",
          "#include", "#include  ", [TOO_LONG], all_of=["Which is: 87"]),
    Fault("a_control_that_is_caught", "native", "operations/text_length.cpp", *ACCEPTS_ANY_LENGTH,
          [TOO_LONG], all_of=["Which is: 87"], control=True),
] + [row for row in faults.ROWS if row.control]
