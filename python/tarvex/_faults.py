# SPDX-License-Identifier: MIT
"""The exceptions of tarvex operations: a violated precondition raises a subclass of Fault.

Each kind is also the built-in exception numpy-minded code catches for it: AssertionFault is a
ValueError, SubscriptFault an IndexError, RangeFault an OverflowError.
"""


class Fault(Exception):
    """A precondition of a tarvex operation failed; the operation stopped at that check.

    Elements the operation wrote before the check keep their values (only Axis and Identity
    write before they can fail). Attributes: ``kind`` ("AssertionFault", "RangeFault" or
    "SubscriptFault"), ``instance`` ("RN", "LRMxN", "GaussElimReal", ...), ``code`` (the line of
    the failed check times 16 plus the kind's value), ``line``, ``source`` (the instance's source)
    and ``generic_source`` (the family's source, whose line ``line`` is).
    """

    kind = None

    def __init__(self, message, instance, code, source, generic_source):
        super().__init__(message, instance, code, source, generic_source)
        self.message = message
        self.instance = instance
        self.code = code
        self.line = code >> 4
        self.source = source
        self.generic_source = generic_source

    def __str__(self):
        return self.message


class AssertionFault(Fault, ValueError):
    """Unequal lengths or shapes that do not conform; also a formatter or random source that
    failed."""

    kind = "AssertionFault"


class RangeFault(Fault, OverflowError):
    """A value outside the range of the type it is assigned to."""

    kind = "RangeFault"


class SubscriptFault(Fault, IndexError):
    """An index outside an array's bounds, or a matrix without rows."""

    kind = "SubscriptFault"


# Indexed by the kind's value, the low 4 bits of a fault code.
FAULTS_BY_KIND = (AssertionFault, RangeFault, SubscriptFault)
