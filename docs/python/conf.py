# SPDX-License-Identifier: MIT
"""The reference of the Python package: every name tarvex exports, documented from the package
the interpreter imports (the build tree's, through PYTHONPATH), so that a package that fails to
import fails the build."""

import inspect
import re

import tarvex
from sphinx.util import logging

logger = logging.getLogger(__name__)

project = "tarvex"
version = release = tarvex.__version__
extensions = ["sphinx.ext.autodoc"]
# The extension's docstrings start with pybind11's signature line, which autodoc takes as the
# signature, types included.
autodoc_docstring_signature = True
# The annotations of the .py modules stay out of their signatures: numpy.typing's ArrayLike
# would expand into a Union many lines long; the docstrings say what each argument takes.
autodoc_typehints = "none"
html_theme = "alabaster"
# The C++ and C reference, which the docs target writes beside this one (build/<preset>/docs/html).
html_theme_options = {"extra_nav_links": {"C++ and C reference": "../html/index.html"}}
html_show_sourcelink = False


def reference(name):
    """The section documenting tarvex.<name>: an instance's module with its operations, a class,
    an exception; nothing for data such as __version__."""
    value = getattr(tarvex, name)
    if inspect.ismodule(value):
        directive = f".. automodule:: tarvex.{name}\n   :members:\n   :imported-members:\n"
    elif inspect.isclass(value) and issubclass(value, BaseException):
        directive = f".. autoexception:: tarvex.{name}\n   :members:\n   :show-inheritance:\n"
    elif inspect.isclass(value) and hasattr(value, "__members__"):
        # An enumeration of the extension's: its values are its documented members; the name
        # property every such enumeration has is pybind11's own.
        directive = f".. autoclass:: tarvex.{name}\n   :members:\n   :exclude-members: name\n"
    elif inspect.isclass(value):
        directive = f".. autoclass:: tarvex.{name}\n   :members:\n"
    elif callable(value):
        directive = f".. autofunction:: tarvex.{name}\n"
    else:
        return ""
    return f"{name}\n{'-' * len(name)}\n\n{directive}\n"


def from_extension(obj):
    name = getattr(obj, "__module__", None) or getattr(obj, "__name__", "")
    return name == "tarvex._tarvex" or name.startswith("tarvex._tarvex.")


# Characters that reStructuredText would read as markup: |x| a substitution, *x* emphasis,
# `x` a role, name_ a reference.
MARKUP = re.compile(r"([\\|*`])|(?<=\w)_(?=\W|$)")


def keep_extension_text(app, what, name, obj, options, lines):
    """The extension's docstrings are plain text, as help() shows them (the package's own .py
    docstrings are reStructuredText): escaped, so that |a[k]| stays an absolute value."""
    if from_extension(obj):
        lines[:] = [MARKUP.sub(lambda match: "\\" + match.group(0), line) for line in lines]


# The Dask functions: a module of its own, which imports dask, so that tarvex does not.
DASK_REFERENCE = """
tarvex.dask
===========

.. automodule:: tarvex.dask
   :members:
"""


def add_reference(app, docname, source):
    if docname == "index":
        source[0] += "".join(reference(name) for name in tarvex.__all__) + DASK_REFERENCE


def require_documentation(app, what, name, obj, options, lines):
    """An undocumented name fails the build (which runs with -W), as in the C++ reference."""
    if not any(line.strip() for line in lines):
        logger.warning("%s is not documented", name)


def setup(app):
    app.connect("autodoc-process-docstring", require_documentation)
    app.connect("source-read", add_reference)
    app.connect("autodoc-process-docstring", keep_extension_text)
