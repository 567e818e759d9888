"""Helpers that the program itself calls."""

import traceback


def traceback_str(trace, context):
    """The end of an error report: what was being run, and the calls that led to the error."""
    frames = ''.join(
        f'  File "{frame.f_code.co_filename}", line {line}, in {frame.f_code.co_name}\n'
        for frame, line in traceback.walk_tb(trace))
    return f'Traceback of {context} (most recent call last):\n{frames}'
