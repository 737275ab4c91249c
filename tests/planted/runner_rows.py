"""A table for the runner's own test (runner_test.py): one row of each
verdict, over a check of the native build that takes a second, and the
table's control rows, each of which a lenient verdict would take for
caught."""
import faults
from faults import Fault

MOUNTED = ("  if mounted_below \"$path\"; then\n", "  if false; then\n")
ROWS = [
    Fault("a_fault_its_test_catches", "native", "scripts/remove_tree.sh", *MOUNTED,
          ["scripts_clean_root"], all_of=["the file behind the mount was deleted"]),
    Fault("a_change_its_test_does_not_see", "native", "scripts/remove_tree.sh",
          "# Deletes each PATH", "# Removes each PATH",
          ["scripts_clean_root"], all_of=["the file behind the mount was deleted"]),
    Fault("a_control_that_is_caught", "native", "scripts/remove_tree.sh", *MOUNTED,
          ["scripts_clean_root"], all_of=["the file behind the mount was deleted"], control=True),
] + [row for row in faults.ROWS if row.control]
