"""A table for the runner's own test (runner_test.py), over a tree of its
own (fixture/): one row of each verdict, and a control of each kind the
table has, each of which a lenient verdict would take for caught."""
from faults import Fault

TOO_LONG = "Length.TooLongIsRefused"
ACCEPTS_ANY_LENGTH = ("return True", "return False")
UNSEEN = ("# A length counts the text's", "# A length is the text's")
VERDICTS = [
    Fault("a_fault_its_test_catches", "native", "text_length.py", *ACCEPTS_ANY_LENGTH,
          [TOO_LONG], all_of=["Which is: 87"]),
    Fault("a_change_its_test_does_not_see", "native", "text_length.py", *UNSEEN,
          [TOO_LONG], all_of=["Which is: 87"]),
    Fault("a_fault_whose_tests_need_no_build", "native", "text_length.py", "LIMIT = 86", "LIMIT = 2",
          ["short_text_kept"], all_of=["a short text was taken for too long"], configured_only=True),
    Fault("a_control_that_is_caught", "native", "text_length.py", *ACCEPTS_ANY_LENGTH,
          [TOO_LONG], all_of=["Which is: 87"], control=True),
]
# Each must be held, not caught.
CONTROLS = [
    Fault("control_a_change_no_test_sees", "native", "text_length.py", *UNSEEN,
          [TOO_LONG], all_of=["Which is"], control=True),
    Fault("control_a_named_test_that_passes", "native", "text_length.py", *ACCEPTS_ANY_LENGTH,
          ["short_text_kept"], all_of=["Which is: 87"], control=True),
    Fault("control_words_not_its_failures", "native", "text_length.py", *ACCEPTS_ANY_LENGTH,
          [TOO_LONG], all_of=["words that no failure of these tests says"], control=True),
    Fault("control_one_of_its_words_missing", "native", "text_length.py", *ACCEPTS_ANY_LENGTH,
          [TOO_LONG], all_of=["Which is: 87", "words that no failure of these tests says"], control=True),
    Fault("control_none_of_its_any_of_words", "native", "text_length.py", *ACCEPTS_ANY_LENGTH,
          [TOO_LONG], any_of=["words that no failure of these tests says", "nor these"], control=True),
    Fault("control_words_of_a_later_failure", "native", "text_length.py", "LIMIT = 86", "LIMIT = 88",
          ["Length.AroundTheLimit"], all_of=["Which is: 87"], control=True),
    Fault("control_a_second_test_that_passes", "native", "text_length.py", *ACCEPTS_ANY_LENGTH,
          [TOO_LONG, "short_text_kept"], all_of=["Which is: 87"], control=True),
    Fault("control_a_name_ctest_does_not_list", "native", "text_length.py", *ACCEPTS_ANY_LENGTH,
          ["no_test_has_this_name"], all_of=["Which is: 87"], control=True),
    Fault("control_a_text_found_more_than_once", "native", "text_length.py", "return", "return not",
          [TOO_LONG], all_of=["Which is"], control=True),
]
ROWS = VERDICTS + CONTROLS
