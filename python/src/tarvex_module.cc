// SPDX-License-Identifier: MIT
// The extension module tarvex._tarvex: the library's C interface over numpy arrays in place.
//
// Arrays are checked, never converted: the dtype of the instance, the number of dimensions,
// C-contiguous (a matrix: its rows, any positive whole number of elements apart) and aligned,
// writable where written; anything else raises TypeError or
// ValueError naming the argument. Calls run without the GIL; the callbacks that call Python
// objects (writers, formatters, random sources) take it back. Faults come back from the C
// interface as a status, so they never touch the C++ fault hook of other code in the process,
// and become tarvex.Fault exceptions; a Python exception raised in a callback is kept and raised
// after the call, as the writer's own or as the cause of the fault it led to, and unchanged when
// it is not an error (KeyboardInterrupt, SystemExit) or a MemoryError. The functions bind their arguments
// themselves, so that a call that does not fit is one line naming the argument.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "tarvex/tarvex.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace {

// An E other than float is named as double. The text appears in messages and docstrings and is
// also the attribute that PythonFormat looks up in numpy, so it has to be a name numpy defines.
template <class E>
constexpr const char* kDtypeName = std::is_same_v<E, float> ? "float32" : "float64";

// The bare class name without its module, for error messages: a list gives "list" and a numpy
// array "ndarray".
std::string TypeName(py::handle object) {
  return py::str(py::type::handle_of(object).attr("__name__"));
}

// Whether a 2-D array's rows are each contiguous and lie a positive whole number of elements
// apart: a C-contiguous array, or a view of one such as a[:, 2:7] or a[1::2].
template <class E>
bool RowsApart(const py::array& array) {
  // The flag is asked first because numpy sets it for arrays without elements or with a single
  // contiguous row, whatever their strides say. RowStride opens with the same test, and the two
  // have to agree on which strides are worth reading.
  if ((array.flags() & py::array::c_style) != 0) return true;
  constexpr auto kSize = static_cast<py::ssize_t>(sizeof(E));
  // With at most one column there is no step between columns, so that stride does not matter. For
  // a float64 array of 3 x 8, a[:, 2:7] has strides (64, 8) and passes, while a[:, ::2] has
  // strides (64, 16) and is refused.
  const bool contiguous_rows = array.shape(1) <= 1 || array.strides(1) == kSize;
  // Rows must run forward in memory by whole elements, because RowStride hands the distance on as
  // an unsigned count of elements. a[::-1] has a negative stride and a row repeated by
  // broadcasting a stride of 0, so both are refused, as is a distance of 12 bytes between float64
  // rows.
  const bool rows_apart =
      array.shape(0) <= 1 || (array.strides(0) > 0 && array.strides(0) % kSize == 0);
  return contiguous_rows && rows_apart;
}

// The checks of one operation's array arguments, whose messages name the operation and argument.
class Args {
 public:
  // The pair becomes the prefix of each message: "RN" and "Add" give "RN.Add", so a bad b reads
  // "RN.Add: argument 'b' must be ...".
  Args(const char* instance, const char* operation)
      : where_(std::string(instance) + "." + operation) {}

  const std::string& where() const { return where_; }

  std::string Message(const char* name, const std::string& needs) const {
    return where_ + ": argument '" + name + "' " + needs;
  }

  // An array argument of E with `ndim` dimensions, written or only read.
  template <class E>
  py::array Checked(py::handle object, const char* name, int ndim, bool written) const {
    // The requirement is worded once, so that the wrong type, the wrong dtype and the wrong number
    // of dimensions all answer with the same description of what was wanted.
    const std::string wanted = ndim == 1 ? std::string("a 1-D numpy array of ") + kDtypeName<E>
                                         : std::string("a 2-D numpy array of ") + kDtypeName<E> +
                                               " with C-contiguous rows";
    if (!py::isinstance<py::array>(object)) {
      throw py::type_error(Message(name, "must be " + wanted + ", not " + TypeName(object)));
    }
    // Borrowing wraps the very object the caller passed. A converting constructor could make a new
    // array instead, and a result written into that one would never reach the caller.
    auto array = py::reinterpret_borrow<py::array>(object);
    // The dtypes are compared for equivalence, not identity, so separately created descriptors of
    // the same type match. dtype::of gives native byte order, so a byte-swapped float64 array is
    // refused although its elements have the right size.
    if (!py::detail::npy_api::get().PyArray_EquivTypes_(array.dtype().ptr(),
                                                        py::dtype::of<E>().ptr())) {
      throw py::type_error(Message(
          name, "must be " + wanted + ", not of dtype " + std::string(py::str(array.dtype()))));
    }
    // The number of dimensions is settled before the layout, because RowsApart asks for the shape
    // and stride of axis 1, which a 1-D array does not have.
    if (array.ndim() != ndim) {
      throw py::value_error(
          Message(name, "must be " + wanted + ", not " + std::to_string(array.ndim()) + "-D"));
    }
    // A vector is passed on as a pointer and a length only, with no stride, so its elements must
    // be adjacent: a[::2] of ten elements is refused. numpy still sets the flag for a view of one
    // element or none, and such a view passes.
    if (ndim == 1 && (array.flags() & py::array::c_style) == 0) {
      throw py::value_error(
          Message(name, "must be C-contiguous, not a Fortran-ordered, strided or transposed view"));
    }
    if (ndim == 2 && !RowsApart<E>(array)) {
      throw py::value_error(Message(
          name, "must have C-contiguous rows, not a Fortran-ordered, column-strided, reversed or "
                "transposed view"));
    }
    // The stride checks say nothing about where the data starts. An array laid over a byte buffer
    // at an odd offset has regular strides, yet reading it through an E pointer would be undefined
    // behaviour.
    if ((array.flags() & py::detail::npy_api::NPY_ARRAY_ALIGNED_) == 0) {
      throw py::value_error(Message(name, "must be aligned to its elements"));
    }
    // ArrayArgument calls mutable_data() later, which refuses a read-only array too, but with an
    // error that cannot name the operation and argument.
    if (written && !array.writeable()) {
      throw py::value_error(Message(name, "must be writable: the result is written into it"));
    }
    return array;
  }

  // The distance in elements between the rows of a matrix that Checked accepted.
  template <class E>
  static std::size_t RowStride(const py::array& array) {
    // A C-contiguous matrix takes its column count as the stride, since numpy's own stride may be
    // arbitrary when there is at most one row. Otherwise bytes become elements: a[:, 2:7] of a 3 x
    // 8 float64 array has 64 / 8 = 8 between rows, although each row has 5 elements. RowsApart has
    // made the division exact.
    if ((array.flags() & py::array::c_style) != 0) return static_cast<std::size_t>(array.shape(1));
    return static_cast<std::size_t>(array.strides(0)) / sizeof(E);
  }

  // Its length along `axis`, which the C interface takes as 32 bits.
  std::uint32_t Length(const py::array& array, int axis, const char* name) const {
    // The comparison is made in 64 bits before the value is narrowed. Without it, a length of
    // 2**32 + 3 would arrive in C as 3, and the operation would silently cover only the first
    // three elements.
    const auto length = array.shape(axis);
    if (static_cast<std::uint64_t>(length) > std::numeric_limits<std::uint32_t>::max()) {
      throw py::value_error(
          Message(name, "must have at most 2**32 - 1 elements along axis " + std::to_string(axis)));
    }
    return static_cast<std::uint32_t>(length);
  }

 private:
  std::string where_;
};

// A Python exception that a callback raised, raised again once the call is over.
struct Pending {
  // Null until a callback fails, which is how Run tells whether one did. Assigning or releasing it
  // changes a Python reference count, so it may be touched only while the GIL is held.
  py::object exception;
};

// Runs Python code for a C callback: 0, or 1 with the exception kept in `pending`.
template <class Body>
int Guarded(Pending& pending, Body&& body) noexcept {
  // The GIL is taken before the body and outlives it, so the Python temporaries of the body are
  // also released under it. The callers are C frames, and noexcept keeps a C++ exception from
  // unwinding through them: a failure travels as the return value instead.
  py::gil_scoped_acquire gil;
  try {
    body();
    return 0;
  } catch (py::error_already_set& error) {
    // Keeping the exception object adds a reference of its own, so it survives the end of this
    // handler and the release of the GIL.
    pending.exception = error.value();
  } catch (const py::builtin_exception& error) {
    // Exceptions such as py::type_error are plain C++ objects with no Python exception behind them
    // yet. Setting the error and fetching it at once creates that object and leaves Python's error
    // indicator clear. A formatter that returns something other than a str comes this way.
    error.set_error();
    pending.exception = py::error_already_set().value();
  }
  return 1;
}

// Needs the GIL. The given instance itself is raised, not a copy, so its attributes and its cause
// stay with it. pybind11 hands the error_already_set back to the interpreter at the boundary of
// the bound function.
[[noreturn]] void RaiseObject(const py::object& exception) {
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.ptr())), exception.ptr());
  throw py::error_already_set();
}

// Copies by length, so the text needs no terminating zero and may contain one.
std::string String(tarvex_text text) { return std::string(text.data, text.length); }

// Only a view of the string, which has to outlive each use of the result. That is why PythonFormat
// keeps its text in a member.
tarvex_text Text(const std::string& text) { return {text.data(), text.size()}; }

// Run comes here after a call that returned TARVEX_FAULT, with the GIL held again. `pending` is
// null when no callback raised anything, and the fault then has no cause.
[[noreturn]] void RaiseFault(const Pending* pending) {
  tarvex_fault fault{};
  // The details are fetched before the import and the constructor below, since both run Python
  // code.
  tarvex_last_fault(&fault);
  const py::object kind_class =
      py::module_::import("tarvex._faults").attr("FAULTS_BY_KIND")[py::int_(int{fault.kind})];
  py::object exception = kind_class(fault.message, String(fault.instance_name), fault.code,
                                    String(fault.source), String(fault.generic_source));
  // Has the effect of Python's "raise fault from exception": the traceback shows the callback's
  // own error as the direct cause of the fault.
  if (pending != nullptr && pending->exception) exception.attr("__cause__") = pending->exception;
  RaiseObject(exception);
}

// Runs a C call without the GIL and turns its outcome into the Python one. `pending` are the
// exceptions the call's callbacks may have kept.
template <class Call, std::size_t kCount>
void Run(Call&& call, const std::array<const Pending*, kCount>& pending) {
  tarvex_status status;
  {
    // The inner block gives the GIL back before the pending exceptions are looked at, since those
    // are Python objects. Whatever `call` locks is also unlocked inside this block, so the thread
    // never waits for the GIL while it holds a generator's mutex.
    py::gil_scoped_release released;
    status = call();
  }
  const Pending* raised = nullptr;
  // Arguments without callbacks contribute a null pointer and are skipped. Should two arguments
  // have kept an exception, the later one in argument order is used.
  for (const Pending* p : pending) {
    if (p != nullptr && p->exception) raised = p;
  }
  // KeyboardInterrupt, SystemExit and the like, and running out of memory, are not failures
  // of a callback to be reported as a fault: they leave as they came.
  if (raised != nullptr && (!py::isinstance(raised->exception, PyExc_Exception) ||
                            py::isinstance(raised->exception, PyExc_MemoryError))) {
    // Comes before the status is looked at, because a KeyboardInterrupt out of a formatter would
    // otherwise end up as the cause of a fault, where "except KeyboardInterrupt" does not see it.
    // MemoryError needs its own test above, being a subclass of Exception.
    RaiseObject(raised->exception);
  }
  switch (status) {
    case TARVEX_OK:
      return;
    case TARVEX_FAULT:
      // Does not return, so control cannot run on into the next case. `raised` may be null here,
      // as when two vectors simply differ in length.
      RaiseFault(raised);
    case TARVEX_NO_MEMORY:
      // pybind11 turns this into Python's MemoryError.
      throw std::bad_alloc();
    case TARVEX_WRITER_FAILURE:
    case TARVEX_THREAD_ALERTED:
      break;
  }
  // Only a Python writer fails a print, and it keeps the exception it raised.
  RaiseObject(raised->exception);
}

// What an argument gives the C call: its C arguments (c_args), the exception its callbacks
// kept (pending) and the lock it holds during the call (lock). Bound is the plain case.
template <class... C>
struct Bound {
  // Plain values and pointers that own nothing. The arrays and strings they point into are kept
  // alive by the positional and keyword arguments of the Python call, which last until the C call
  // is over.
  std::tuple<C...> values;
  std::tuple<C...> c_args() const { return values; }
  const Pending* pending() const { return nullptr; }
  std::unique_lock<std::mutex> lock() const { return {}; }
};

// The parameters are taken by value, so the tuple holds copies and never references to locals of
// the Bind that called it.
template <class... C>
Bound<C...> Pass(C... values) {
  return {std::tuple<C...>(values...)};
}

// An argument as the signature shows it: "name: type", and " = default" when it may be left
// out (its Bind then receives a null handle). `written`: the result goes into it.
struct Param {
  const char* name;
  const char* type;
  // Null marks the argument as required. Otherwise Arguments accepts its absence, Signature prints
  // the text as it stands, and Bind has to cope with a null handle.
  const char* default_text = nullptr;
  // Affects only the wording when the argument is missing, where callers are pointed to the
  // functions that return new arrays. Whether an array must be writable is decided by kWritten.
  bool written = false;
};

// The kinds of arguments. Each has its Param and Bind, which checks the Python object and gives
// what the C call needs.
// A vector (kDims 1) or matrix (kDims 2) of E, only read or written into.
template <class E, int kDims, bool kWritten>
struct ArrayArgument {
  const char* name;
  Param param() const { return {name, "numpy.ndarray", nullptr, kWritten}; }
  auto Bind(const Args& args, py::handle object) const {
    // This local reference ends with Bind, but the data pointer taken below stays valid because
    // the call's own arguments still hold the same array.
    py::array array = args.Checked<E>(object, name, kDims, kWritten);
    // The constness of the pointer follows kWritten, so giving an argument declared as read-only
    // to a C function that writes through it does not compile.
    const auto data = [&] {
      if constexpr (kWritten) {
        return static_cast<E*>(array.mutable_data());
      } else {
        return static_cast<const E*>(array.data());
      }
    }();
    if constexpr (kDims == 1) {
      // A vector becomes two C arguments: data and length.
      return Pass(data, args.Length(array, 0, name));
    } else {
      // A matrix becomes four C arguments: data, rows, columns and the distance between rows in
      // elements. The C function has to take them in this order, as the strided functions do.
      return Pass(data, args.Length(array, 0, name), args.Length(array, 1, name),
                  Args::RowStride<E>(array));
    }
  }
};

template <class E>
using In = ArrayArgument<E, 1, false>;
template <class E>
using Out = ArrayArgument<E, 1, true>;
template <class E>
using MatrixIn = ArrayArgument<E, 2, false>;
template <class E>
using MatrixOut = ArrayArgument<E, 2, true>;

// A real number, passed as a double: a float, an int, a numpy scalar, anything with __float__.
struct Real {
  const char* name;
  Param param() const { return {name, "float"}; }
  auto Bind(const Args& args, py::handle object) const {
    // -1.0 is both a legal value and the sign of failure, so only the error indicator tells the
    // two apart.
    const double value = PyFloat_AsDouble(object.ptr());
    if (value == -1.0 && PyErr_Occurred() != nullptr) {
      // Only a wrong type is reworded to name the argument. Other errors pass unchanged, such as
      // the OverflowError for 10**400 or whatever an object's own __float__ raises.
      if (!PyErr_ExceptionMatches(PyExc_TypeError)) throw py::error_already_set();
      // The indicator has to be cleared before TypeName calls into Python again, and before a new
      // exception takes the place of this one.
      PyErr_Clear();
      throw py::type_error(args.Message(name, "must be a real number, not " + TypeName(object)));
    }
    return Pass(value);
  }
};

// An index into an array, which the C interface takes as 32 bits: one that cannot be in bounds
// is an IndexError here, before the call.
struct Index {
  const char* name;
  Param param() const { return {name, "int"}; }
  auto Bind(const Args& args, py::handle object) const {
    // Whatever has __index__ is accepted, numpy integers included. A float is refused even when it
    // is whole, such as 2.0.
    if (!PyIndex_Check(object.ptr())) {
      throw py::type_error(args.Message(name, "must be an int, not " + TypeName(object)));
    }
    // PyNumber_Index returns a new reference, which is taken over here, or null when the object's
    // __index__ raised.
    const auto index = py::reinterpret_steal<py::object>(PyNumber_Index(object.ptr()));
    if (!index) throw py::error_already_set();
    int overflow = 0;
    const long long value = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    if (overflow < 0 || value < 0) {
      throw py::index_error(args.Message(
          name, "must be a non-negative index, not " + std::string(py::str(index))));
    }
    // A value such as 4294967296 fits a long long but not 32 bits, and the cast below would turn
    // it into index 0.
    if (overflow > 0 || value > std::numeric_limits<std::uint32_t>::max()) {
      throw py::index_error(args.Message(
          name, "must be below 2**32, the bound of every array, not " + std::string(py::str(index))));
    }
    // The value now lies between 0 and 2**32 - 1, so nothing is lost. It is not compared with the
    // array's length here: that is the C function's task, which reports a SubscriptFault.
    return Pass(static_cast<std::uint32_t>(value));
  }
};

// A flag: a bool, an int or a numpy bool, by its truth; with a default when `default_text` is
// given.
struct Flag {
  const char* name;
  const char* default_text = nullptr;
  Param param() const { return {name, "bool", default_text}; }
  auto Bind(const Args& args, py::handle object) const {
    // A null handle arrives only for a flag with a default, since Arguments refuses to leave out
    // the others, so default_text is not null here. Exactly "True" means true and any other text
    // false: Print's align has "False".
    if (!object) return Pass(std::string_view(default_text) == "True");
    // Looked up once and then kept for good. Releasing the reference on purpose means no
    // destructor of a static object touches Python after the interpreter has shut down.
    static const py::handle numpy_bool = py::object(py::module_::import("numpy").attr("bool_")).release();
    // Python's bool is a subclass of int and passes the first test, but numpy's bool is not and
    // needs the second. Strings and lists are refused although they have a truth value, so "False"
    // cannot pass for true.
    if (!PyLong_Check(object.ptr()) && !py::isinstance(object, numpy_bool)) {
      throw py::type_error(args.Message(name, "must be a bool, not " + TypeName(object)));
    }
    return Pass(PyObject_IsTrue(object.ptr()) == 1);
  }
};

// A str, passed as its UTF-8 text, which the str keeps while the call reads it.
struct Str {
  const char* name;
  Param param() const { return {name, "str"}; }
  auto Bind(const Args& args, py::handle object) const {
    if (!PyUnicode_Check(object.ptr())) {
      throw py::type_error(args.Message(name, "must be a str, not " + TypeName(object)));
    }
    Py_ssize_t length = 0;
    // Fails for a str that has no UTF-8 form, such as one with a lone surrogate, and that error is
    // passed on. The length goes along with the pointer, so a zero character inside the text does
    // not cut it short.
    const char* data = PyUnicode_AsUTF8AndSize(object.ptr(), &length);
    if (data == nullptr) throw py::error_already_set();
    return Pass(tarvex_text{data, static_cast<std::size_t>(length)});
  }
};

// Writes each text to a Python object's write().
class PythonWriter {
 public:
  PythonWriter(const Args& args, const py::object& wr) {
    // Checked while the arguments are bound, so an unsuitable object is reported before the C call
    // starts and before any text is written.
    if (!py::hasattr(wr, "write")) {
      throw py::type_error(args.Message(
          "wr",
          "must have a write() method, like a file or io.StringIO; " + TypeName(wr) + " has none"));
    }
    // The bound method is fetched once and reused for each text. It also keeps the writer object
    // alive.
    write_ = wr.attr("write");
  }

  // The C struct holds the address of this object, so it is filled here and not in the
  // constructor: Def calls c_args only once the object has reached its final place in the tuple of
  // bound arguments. Moving it afterwards would leave the context dangling.
  std::tuple<const tarvex_writer*> c_args() {
    writer_ = {this, &PutText};
    return {&writer_};
  }
  const Pending* pending() const { return &pending_; }
  std::unique_lock<std::mutex> lock() const { return {}; }

 private:
  // C can call only a plain function, so the object comes back through `context`, which c_args set
  // to `this`.
  static int PutText(void* context, const char* text, std::size_t length) noexcept {
    auto& self = *static_cast<PythonWriter*>(context);
    // Each call makes a new str from UTF-8. What write() returns is ignored, so only an exception
    // counts as failure.
    return Guarded(self.pending_, [&] { self.write_(py::str(text, length)); });
  }

  py::object write_;
  tarvex_writer writer_{};
  Pending pending_;
};

struct Wr {
  const char* name;
  Param param() const { return {name, "object"}; }
  PythonWriter Bind(const Args& args, py::handle wr) const {
    return {args, py::reinterpret_borrow<py::object>(wr)};
  }
};

// The two C structs differ in the element type their callback takes, and this picks the one that
// fits PythonFormat<E>::Format.
template <class E>
using CFormat =
    std::conditional_t<std::is_same_v<E, float>, tarvex_format_real, tarvex_format_long_real>;

// Calls a Python formatter with the element as a numpy scalar of its own dtype, exactly as
// stored; None is the library's default formatter.
template <class E>
class PythonFormat {
 public:
  PythonFormat(const Args& args, const py::object& fmt) : fmt_(fmt) {
    // None is let through here and later becomes a null pointer in c_args.
    if (!fmt_.is_none() && !PyCallable_Check(fmt_.ptr())) {
      throw py::type_error(args.Message(
          "fmt", "must be None or a callable that returns a str, not " + TypeName(fmt_)));
    }
    // Looked up once here, so that no import is needed for each element.
    scalar_type_ = py::module_::import("numpy").attr(kDtypeName<E>);
  }

  std::tuple<const CFormat<E>*> c_args() {
    // Filled this late for the same reason as the struct of PythonWriter: it records the address
    // of this object.
    format_ = {this, &Format};
    return {fmt_.is_none() ? nullptr : &format_};
  }
  const Pending* pending() const { return &pending_; }
  std::unique_lock<std::mutex> lock() const { return {}; }

 private:
  static int Format(void* context, E element, tarvex_text* text) noexcept {
    auto& self = *static_cast<PythonFormat*>(context);
    return Guarded(self.pending_, [&] {
      // The scalar keeps the precision of the array. With float32, str() of the stored 0.1 gives
      // "0.1", whereas the same element as a Python float would give "0.10000000149011612".
      const py::object result = self.fmt_(self.scalar_type_(element));
      // Nothing is converted: a formatter that returns bytes or a number fails, and the error
      // raised here is kept like one from the formatter itself.
      if (!py::isinstance<py::str>(result)) {
        throw py::type_error("fmt must return a str, not " + TypeName(result));
      }
      // The C side receives only a pointer and a length, while the Python result dies with this
      // body. The copy in text_ keeps the text readable after the return, until the next call of
      // the formatter overwrites it.
      self.text_ = result.cast<std::string>();
      *text = Text(self.text_);
    });
  }

  py::object fmt_;
  py::object scalar_type_;
  CFormat<E> format_{};
  std::string text_;
  Pending pending_;
};

template <class E>
struct Fmt {
  const char* name;
  Param param() const { return {name, "collections.abc.Callable | None", "None"}; }
  PythonFormat<E> Bind(const Args& args, py::handle fmt) const {
    // A formatter that was left out arrives as a null handle and is treated exactly like an
    // explicit None.
    return {args, fmt ? py::reinterpret_borrow<py::object>(fmt) : py::none()};
  }
};

// tarvex.SeededRandom: the library's seeded generator. Its draws hold a lock, so that threads
// sharing one cannot corrupt it while the GIL is released.
class SeededRandom {
 public:
  explicit SeededRandom(std::uint64_t seed)
      : random_(tarvex_seeded_random_create(seed), &tarvex_seeded_random_destroy) {
    // Throwing here makes Python see a MemoryError, and no object without a generator comes into
    // being.
    if (random_ == nullptr) throw std::bad_alloc();
    source_ = tarvex_seeded_random_source(random_.get());
  }

  // `draw` selects one of the source's function pointers, and V follows from it: uniform_real
  // gives float, uniform_long_real double. Returning a float draw as double is exact.
  template <class V>
  double Draw(int (*tarvex_random_source::*draw)(void*, V*)) {
    // The order matters. The GIL is dropped before waiting for the mutex, which a long fill in
    // another thread may hold, so other Python threads keep running. On the way out the mutex is
    // freed first. In the opposite order, one thread could hold the mutex and wait for the GIL
    // while another did the reverse.
    py::gil_scoped_release released;
    const std::lock_guard<std::mutex> lock(mutex_);
    V value{};
    (source_.*draw)(source_.context, &value);
    return value;
  }

  const tarvex_random_source& source() const { return source_; }
  // Handed out so that a fill can hold the lock once around all its draws, which then form one
  // unbroken stretch of the sequence.
  std::mutex& mutex() { return mutex_; }

 private:
  std::unique_ptr<tarvex_seeded_random, decltype(&tarvex_seeded_random_destroy)> random_;
  tarvex_random_source source_{};
  // A mutex can be neither copied nor moved, so the object stays at one address, which
  // PythonRandom relies on when it stores pointers into it.
  std::mutex mutex_;
};

// Named arrays and not literals, because they serve as template arguments of PythonRandom::Draw
// and a string literal cannot be one.
constexpr char kUniformReal[] = "UniformReal";
constexpr char kUniformLongReal[] = "UniformLongReal";
constexpr char kGaussianReal[] = "GaussianReal";
constexpr char kGaussianLongReal[] = "GaussianLongReal";

// The random source of a fill: a SeededRandom's own, drawn under its lock, or one that calls
// the four draw methods of a Python object.
class PythonRandom {
 public:
  PythonRandom(const Args& args, const py::object& rnd) : rnd_(rnd) {
    // A Python subclass of SeededRandom also matches. Its draws come straight from the C source,
    // so draw methods it overrides are not called by a fill.
    if (py::isinstance<SeededRandom>(rnd)) {
      auto& seeded = rnd.cast<SeededRandom&>();
      // These pointers lead into the caller's object, which the reference in rnd_ keeps alive for
      // as long as they are used.
      seeded_source_ = &seeded.source();
      mutex_ = &seeded.mutex();
      return;
    }
    // All four methods are asked for whatever the element type, so an incomplete object fails
    // here, before the fill has stored anything.
    for (const char* method : {kUniformReal, kUniformLongReal, kGaussianReal, kGaussianLongReal}) {
      if (!py::hasattr(rnd, method)) {
        throw py::type_error(
            args.Message("rnd",
                         "must be a tarvex.SeededRandom or have the draw methods UniformReal, "
                         "UniformLongReal, GaussianReal and GaussianLongReal; " +
                             TypeName(rnd) + " has no " + method));
      }
    }
  }

  std::tuple<const tarvex_random_source*> c_args() {
    // The seeded source goes to C as it is, so its draws do not have to take the GIL for each
    // element.
    if (seeded_source_ != nullptr) return {seeded_source_};
    // The functions are matched to the struct's fields by position. Both float draws have the same
    // type, and so do both double draws, so swapping a uniform with a Gaussian one would still
    // compile.
    source_ = {this, &Draw<float, kUniformReal>, &Draw<double, kUniformLongReal>,
               &Draw<float, kGaussianReal>, &Draw<double, kGaussianLongReal>};
    return {&source_};
  }
  const Pending* pending() const { return &pending_; }
  // An object with Python draw methods has no mutex, and gets an empty lock that does nothing. Def
  // calls this after the GIL has been released, since waiting here may take as long as another
  // thread's fill.
  std::unique_lock<std::mutex> lock() const {
    return mutex_ != nullptr ? std::unique_lock<std::mutex>(*mutex_)
                             : std::unique_lock<std::mutex>();
  }

 private:
  // A draw is a Python number (a float, or anything with __float__, never a str); a float draw
  // is that number rounded to float32.
  template <class V, const char* kMethod>
  static int Draw(void* context, V* value) noexcept {
    auto& self = *static_cast<PythonRandom*>(context);
    return Guarded(self.pending_, [&] {
      // The method is looked up by name at each draw, so replacing it on the object takes effect
      // with the next element.
      const py::object drawn = self.rnd_.attr(kMethod)();
      const double number = PyFloat_AsDouble(drawn.ptr());
      // -1.0 is a perfectly possible draw, so the error indicator decides. On an error the body
      // ends before the value is stored.
      if (number == -1.0 && PyErr_Occurred() != nullptr) throw py::error_already_set();
      *value = static_cast<V>(number);
    });
  }

  // Holds the object, and with it the generator and mutex that the two pointers below may lead to.
  py::object rnd_;
  const tarvex_random_source* seeded_source_ = nullptr;
  std::mutex* mutex_ = nullptr;
  tarvex_random_source source_{};
  Pending pending_;
};

struct Rnd {
  const char* name;
  Param param() const { return {name, "tarvex.SeededRandom"}; }
  PythonRandom Bind(const Args& args, py::handle rnd) const {
    return {args, py::reinterpret_borrow<py::object>(rnd)};
  }
};

// The Python type a C result becomes, for the signature.
template <class R>
constexpr const char* ResultType() {
  // Order matters: bool is itself an integral type, so it has to be tested before the integers or
  // Modify would be documented as returning an int.
  if constexpr (std::is_void_v<R>) {
    return "None";
  } else if constexpr (std::is_same_v<R, bool>) {
    return "bool";
  } else if constexpr (std::is_integral_v<R>) {
    return "int";
  } else if constexpr (std::is_floating_point_v<R>) {
    return "float";
  } else if constexpr (std::is_same_v<R, std::string>) {
    return "str";
  } else {
    static_assert(std::is_enum_v<R>, "the solver's status, the only enum result");
    return "tarvex.SolveStatus";
  }
}

// The first line of an operation's docstring, as help() and the reference show it.
template <class R, std::size_t kCount>
std::string Signature(const char* operation, const std::array<Param, kCount>& params) {
  // For RN.Fill the line reads "Fill(a: numpy.ndarray, x: float) -> None", and an argument with a
  // default adds for example " = False".
  std::string line = std::string(operation) + "(";
  for (const Param& param : params) {
    if (&param != params.data()) line += ", ";
    line += std::string(param.name) + ": " + param.type;
    if (param.default_text != nullptr) line += std::string(" = ") + param.default_text;
  }
  return line + ") -> " + ResultType<R>();
}

// A call's arguments in the order of `params`, from its positional and keyword arguments, the
// way Python binds them; a null handle for one left out that has a default.
template <std::size_t kCount>
std::array<py::handle, kCount> Arguments(const Args& args, const std::array<Param, kCount>& params,
                                         const py::args& positional, const py::kwargs& keywords) {
  // Refused before the copy below, which would otherwise write past the end of the array.
  if (positional.size() > kCount) {
    throw py::type_error(args.where() + " takes " + std::to_string(kCount) + " arguments, not " +
                         std::to_string(positional.size()));
  }
  // All slots start as null handles, which is how the later steps recognise an argument not given.
  // The handles own nothing and stay valid because the caller holds `positional` and `keywords`.
  std::array<py::handle, kCount> values{};
  std::copy(positional.begin(), positional.end(), values.begin());
  for (const auto& [key, value] : keywords) {
    const std::string keyword = py::str(key);
    const auto* param = std::find_if(params.begin(), params.end(),
                                     [&](const Param& p) { return keyword == p.name; });
    if (param == params.end()) {
      throw py::type_error(args.where() + " has no argument '" + keyword + "'");
    }
    py::handle& slot = values[param - params.begin()];
    // The slot was already filled by position, as in RN.Get(a, 0, i=1). Python itself refuses the
    // same keyword written twice.
    if (slot) throw py::type_error(args.Message(param->name, "is given twice"));
    slot = value;
  }
  // Runs after both kinds of arguments are in place, so the first one missing in signature order
  // is reported. Those with a default stay null for their Bind.
  for (std::size_t k = 0; k < kCount; ++k) {
    if (values[k] || params[k].default_text != nullptr) continue;
    throw py::type_error(args.Message(
        params[k].name, params[k].written
                            ? "is missing: the result is written into it (tarvex.matmul, "
                              "tarvex.solve and the other functions of tarvex return new arrays)"
                            : "is missing"));
  }
  return values;
}

// Defines `operation` of `instance` as a Python function over the C function `function`, whose
// arguments are those of `specs` in order, followed by a pointer to the result unless R is
// void; a std::string result is a text the library returned. The function binds its
// arguments itself, so that every mistake in a call is one line naming the argument.
template <class R = void, class Function, class... Specs>
void Def(py::module_& m, const char* instance, const char* operation, Function function,
         const char* doc, Specs... specs) {
  // Built once at definition and copied into the function below. Names and documentation remain
  // bare pointers to characters, so Def needs text that lives as long as the module, such as
  // literals.
  const std::array<Param, sizeof...(Specs)> params{specs.param()...};
  // With *args and **kwargs pybind11 accepts any call at all, so checking the arguments falls
  // entirely to Arguments and the Bind functions.
  m.def(
      operation,
      [=](const py::args& positional, const py::kwargs& keywords) {
        const Args args(instance, operation);
        const auto values = Arguments(args, params, positional, keywords);
        // Bound in order, so that the first bad argument is the one reported.
        auto bound = [&]<std::size_t... kIndex>(std::index_sequence<kIndex...>) {
          // The braces are needed: they guarantee evaluation from left to right, which parentheses
          // around the same arguments would not. The element types are spelled out from what each
          // Bind returns.
          return std::tuple<decltype(specs.Bind(args, values[kIndex]))...>{
              specs.Bind(args, values[kIndex])...};
        }(std::index_sequence_for<Specs...>{});
        // Joins the C arguments of all bound arguments into one flat list. RN.Add gives (float*,
        // length, const float*, length). Some entries point into `bound`, which therefore must
        // stay where it is until the call is over.
        const auto c_args =
            std::apply([](auto&... b) { return std::tuple_cat(b.c_args()...); }, bound);
        // Pointers, not exceptions: the callbacks fill in what they point to only during the call.
        const auto pending =
            std::apply([](const auto&... b) { return std::array{b.pending()...}; }, bound);
        // Takes the result pointers, none, one or two, and returns the function for Run to
        // execute. Nothing is called or locked yet at this point.
        const auto call = [&](auto... result) {
          return [&, result...] {
            // Taken inside the function that Run executes, so after the GIL is released, and held
            // until the C function has returned.
            const auto locks =
                std::apply([](const auto&... b) { return std::tuple{b.lock()...}; }, bound);
            return std::apply(function, std::tuple_cat(c_args, std::tuple{result...}));
          };
        };
        if constexpr (std::is_void_v<R>) {
          Run(call(), pending);
        } else if constexpr (std::is_same_v<R, std::string>) {
          char* text = nullptr;
          std::size_t length = 0;
          Run(call(&text, &length), pending);
          // Takes ownership before the text is copied, so the library's buffer is freed even if
          // making the std::string throws.
          const std::unique_ptr<char, decltype(&tarvex_free_text)> owned(text, &tarvex_free_text);
          return std::string(text, length);
        } else {
          // Run throws on each outcome but success, so this value reaches Python only after the C
          // function reported that all went well.
          R result{};
          Run(call(&result), pending);
          return result;
        }
      },
      (Signature<R>(operation, params) + "\n\n" + doc).c_str());
}

constexpr const char* kElementRule =
    "Arrays are numpy arrays used in place: vectors 1-D and C-contiguous, matrices 2-D with "
    "C-contiguous rows any positive whole number of elements apart (a[:, 2:7], a[1::2]), "
    "writable where written, of the instance's dtype. Element arithmetic is done in double, one "
    "IEEE operation at a time in the documented order, and rounded to the element type only "
    "when stored.";

template <class E>
std::string InstanceDoc(const char* name, const char* what) {
  return std::string(name) + ": " + what + " of " + kDtypeName<E> + ". " + kElementRule;
}

// `n` is both the submodule's name and the instance named in error messages. `api` is generic
// because each expansion of the API macro is a type of its own. In each Def the argument order is
// at once the Python order and the C order, so reordering one means reordering both.
template <class E>
void BindVector(py::module_& parent, const char* n, const char* prefix_doc, const auto& api) {
  py::module_ m = parent.def_submodule(n, InstanceDoc<E>(n, prefix_doc).c_str());
  // One Python name can stand for two kinds of argument: `a` where an operation only reads it,
  // `out_a` where it writes. The choice decides whether a read-only array is refused.
  const In<E> a{"a"}, b{"b"};
  const Out<E> out_a{"a"}, out_b{"b"};
  Def<std::uint32_t>(m, n, "Dim", api.dim, "The length of a.", a);
  Def(m, n, "Fill", api.fill, "a[k] := x rounded to the element type, for every k.", out_a,
      Real{"x"});
  Def(m, n, "Axis", api.axis,
      "Zeroes every element, then a[i] := 1. SubscriptFault if i >= Dim(a), after the zeroing.",
      out_a, Index{"i"});
  Def<double>(m, n, "Get", api.get, "a[i] widened to double. SubscriptFault if i >= Dim(a).", a,
              Index{"i"});
  Def(m, n, "Set", api.set,
      "a[i] := x rounded to the element type. SubscriptFault if i >= Dim(a), nothing written.",
      out_a, Index{"i"}, Real{"x"});
  Def(m, n, "Add", api.add,
      "a[k] := a[k] + b[k] in the element type. AssertionFault on unequal lengths.", out_a, b);
  Def(m, n, "Sub", api.sub,
      "a[k] := a[k] - b[k] in the element type. AssertionFault on unequal lengths.", out_a, b);
  Def(m, n, "Neg", api.neg, "Inverts the sign bit of every element; no other bit changes.", out_a);
  Def(m, n, "Scale", api.scale, "a[k] := s * a[k].", Real{"s"}, out_a);
  // The weights are float64 in both instances, so their type is fixed here and does not follow E.
  Def(m, n, "Weigh", api.weigh,
      "a[k] := w[k] * a[k], w a float64 vector. AssertionFault on unequal lengths.",
      In<double>{"w"}, out_a);
  Def(m, n, "Mix", api.mix,
      "a[k] := s * a[k] + t * b[k], the products formed first. AssertionFault on unequal "
      "lengths.",
      Real{"s"}, out_a, Real{"t"}, b);
  // The template argument is the type of the C function's last parameter, here a pointer to bool,
  // and sets the type the docstring shows.
  Def<bool>(m, n, "Modify", api.modify,
            "a[k] := a[k] + s * b[k]; True if any stored element compares unequal to its old "
            "value. AssertionFault on unequal lengths.",
            out_a, Real{"s"}, b);
  Def<double>(m, n, "Norm", api.norm, "sqrt(NormSqr(a)).", a);
  Def<double>(m, n, "NormSqr", api.norm_sqr, "The sum of a[k] * a[k], left to right from +0.0.", a);
  Def<double>(m, n, "Dir", api.dir,
              "Multiplies every element by 1 / Norm(a) and returns that norm. A zero vector "
              "becomes NaNs.",
              out_a);
  Def<double>(m, n, "Dist", api.dist, "sqrt(DistSqr(a, b)).", a, b);
  Def<double>(m, n, "DistSqr", api.dist_sqr,
              "The sum of (a[k] - b[k])^2. AssertionFault on unequal lengths.", a, b);
  Def<double>(m, n, "LInfNorm", api.linf_norm,
              "The largest |a[k]|; a NaN replaces the running maximum, and so does the element "
              "after it.",
              a);
  Def<double>(m, n, "LInfDist", api.linf_dist,
              "The largest |a[k] - b[k]|, NaNs as in LInfNorm. AssertionFault on unequal lengths.",
              a, b);
  Def<double>(m, n, "LInfDir", api.linf_dir,
              "Multiplies every element by 1 / LInfNorm(s) and returns that norm.", Out<E>{"s"});
  Def<double>(m, n, "Dot", api.dot, "The sum of a[k] * b[k]. AssertionFault on unequal lengths.", a,
              b);
  Def<double>(m, n, "Cos", api.cos,
              "Dot(a, b) / (Norm(a) * Norm(b)), not clamped. AssertionFault on unequal lengths.", a,
              b);
  Def<double>(m, n, "Sin", api.sin,
              "The sine of the angle between a and b, from the sum and difference of their "
              "directions; never negative. AssertionFault on unequal lengths.",
              a, b);
  Def(m, n, "Decompose", api.decompose,
      "b := the projection of a onto b; a := what is left of a. Unchanged when b's squares sum "
      "to zero; b := +0.0 when a and b are orthogonal. AssertionFault on unequal lengths.",
      out_a, out_b);
  // The one vector operation on a matrix. Its entry in the API struct is the strided function,
  // which matches the four C arguments of a MatrixOut.
  Def(m, n, "Triangularize", api.triangularize,
      "Gaussian elimination of the matrix m in place, as GaussElim's Triangularize, whose "
      "instance reports the faults.",
      MatrixOut<E>{"m"}, Flag{"total"});
  // The target is float32 for both instances, whatever E is, and the three conversions that follow
  // fix their second array in the same way.
  Def(m, n, "ToReal", api.to_real,
      "c[k] := a[k] as float32: copied bits from float32, rounded from float64. AssertionFault "
      "unless c has a's length, nothing written.",
      a, Out<float>{"c"});
  Def(m, n, "ToLongReal", api.to_long_real,
      "c[k] := a[k] as float64: widened exactly, or copied bits. AssertionFault unless c has "
      "a's length, nothing written.",
      a, Out<double>{"c"});
  Def(m, n, "FromReal", api.from_real,
      "a[k] := c[k] from a float32 vector: copied bits, or widened exactly. AssertionFault "
      "unless c has a's length, nothing written.",
      out_a, In<float>{"c"});
  Def(m, n, "FromLongReal", api.from_long_real,
      "a[k] := c[k] from a float64 vector: rounded, or copied bits. AssertionFault unless c has "
      "a's length, nothing written.",
      out_a, In<double>{"c"});
  Def(m, n, "URandom", api.urandom,
      "For k in increasing order: one uniform draw u of the element type from rnd (a "
      "SeededRandom, or any object with its four draw methods), then a[k] := (max - min) * u + "
      "min in double, rounded. An exception from a draw raises AssertionFault from it; "
      "elements stored before it stay.",
      out_a, Rnd{"rnd"}, Real{"min"}, Real{"max"});
  Def(m, n, "NRandom", api.nrandom,
      "For k in increasing order: one Gaussian draw g of the element type from rnd, then "
      "a[k] := g * dev + avg in double, rounded. An exception from a draw raises AssertionFault "
      "from it; elements stored before it stay.",
      out_a, Rnd{"rnd"}, Real{"avg"}, Real{"dev"});
  // Both the writer and the formatter call back into Python here, so each keeps its own exception,
  // and Run looks at both.
  Def(m, n, "Print", api.print,
      "Writes lp, fmt(a[0]), sep, fmt(a[1]), ..., sep, fmt(a[N - 1]), rp to wr, each one "
      "wr.write(str) call; fmt (None: the shortest text that reads back to the same value) is "
      "called with each element as a numpy scalar just before its text is written. Raises what "
      "wr.write raises, unchanged; nothing is written after it. An exception from fmt raises "
      "AssertionFault from it.",
      Wr{"wr"}, a, Str{"lp"}, Str{"sep"}, Str{"rp"}, Fmt<E>{"fmt"});
  Def<std::string>(m, n, "ToText", api.to_text,
                   "\"(\" + the shortest text of each element that reads back to the same value, "
                   "separated by \" \", + \")\".",
                   In<E>{"m"});
}

template <class E>
void BindMatrix(py::module_& parent, const char* n, const auto& api) {
  py::module_ m = parent.def_submodule(
      n, (InstanceDoc<E>(n, "the M x N matrix operations over 2-D arrays") +
          " N is the length of row 0, so a matrix without rows has none: every operation but "
          "NRows refuses it with SubscriptFault.")
             .c_str());
  // As in BindVector, the pairs differ in whether the matrix is written. Set and the two From
  // operations call their target "a" and not "m", which callers using keywords will notice.
  const MatrixIn<E> in_m{"m"}, in_n{"n"};
  const MatrixOut<E> out_m{"m"}, out_a{"a"};
  Def<std::uint32_t>(m, n, "NRows", api.nrows,
                     "M, the number of rows; 0 for a matrix without rows.", in_m);
  Def<std::uint32_t>(m, n, "NCols", api.ncols, "N, the length of row 0.", in_m);
  Def(m, n, "Fill", api.fill, "Every element := x rounded to the element type.", out_m, Real{"x"});
  Def(m, n, "Identity", api.identity,
      "Row by row: zeroes the row, then m[i][i] := 1. Not necessarily square, but M > N is a "
      "SubscriptFault at row N, after rows 0 to N - 1 are final and row N is zeroed.",
      out_m);
  Def(m, n, "Diagonal", api.diagonal,
      "Row by row: zeroes the row, then m[i][i] := a[i] rounded, a a float64 vector. "
      "AssertionFault unless a has min(M, N) elements.",
      out_m, In<double>{"a"});
  Def<double>(m, n, "Get", api.get,
              "m[i][j] widened to double. SubscriptFault unless i < M, then unless j < N.", in_m,
              Index{"i"}, Index{"j"});
  Def(m, n, "Set", api.set,
      "a[i][j] := x rounded to the element type. SubscriptFault unless i < M, then unless j < N.",
      out_a, Index{"i"}, Index{"j"}, Real{"x"});
  Def(m, n, "MapRow", api.map_row,
      "r[j] := the sum over k of a[k] * m[k][j], column by column. AssertionFault unless a has "
      "M elements, then unless r has N. An r that is a itself is read back as it is written.",
      In<E>{"a"}, in_m, Out<E>{"r"});
  Def(m, n, "MapCol", api.map_col,
      "r[i] := the sum over k of m[i][k] * a[k], row by row. AssertionFault unless a has N "
      "elements, then unless r has M. An r that is a itself is read back as it is written.",
      in_m, In<E>{"a"}, Out<E>{"r"});
  // Each of the three matrices brings its own row stride, so views of different arrays can be
  // combined freely. The C function receives twelve arguments.
  Def(m, n, "Mul", api.mul,
      "r[i][j] := the sum over k of m[i][k] * n[k][j], row by row, each sum from +0.0 and stored "
      "when complete. AssertionFault unless n has K rows, r has M rows, r has N columns. An r "
      "sharing m or n is read as written.",
      in_m, in_n, MatrixOut<E>{"r"});
  Def(m, n, "Triangularize", api.triangularize,
      "Gaussian elimination of m in place, as GaussElim's Triangularize, whose instance reports "
      "the faults.",
      out_m, Flag{"total"});
  Def(m, n, "ToReal", api.to_real,
      "c[i][j] := m[i][j] as float32: copied bits or rounded. AssertionFault unless c has m's "
      "rows, then its columns.",
      in_m, MatrixOut<float>{"c"});
  Def(m, n, "ToLongReal", api.to_long_real,
      "c[i][j] := m[i][j] as float64: copied bits or widened exactly. Faults as ToReal.", in_m,
      MatrixOut<double>{"c"});
  Def(m, n, "FromReal", api.from_real,
      "a[i][j] := c[i][j] from a float32 matrix: copied bits or widened exactly. AssertionFault "
      "unless c has a's rows, then its columns.",
      out_a, MatrixIn<float>{"c"});
  Def(m, n, "FromLongReal", api.from_long_real,
      "a[i][j] := c[i][j] from a float64 matrix: copied bits or rounded. Faults as FromReal.",
      out_a, MatrixIn<double>{"c"});
  // Thirteen C arguments: the writer, four for the matrix, six texts, the formatter and the flag.
  // Only fmt and align may be left out.
  Def(m, n, "Print", api.print,
      "Writes olp, the rows separated by osep, then orp; row i is ilp, its cells separated by "
      "isep, then irp; each text one wr.write(str) call. Unaligned, fmt is called for each "
      "element just before its text is written; aligned, every element is formatted first and "
      "each cell padded on the left to the widest text of its column. Raises what wr.write "
      "raises, unchanged; an exception from fmt raises AssertionFault from it.",
      Wr{"wr"}, in_m, Str{"olp"}, Str{"osep"}, Str{"orp"}, Str{"ilp"}, Str{"isep"}, Str{"irp"},
      Fmt<E>{"fmt"}, Flag{"align", "False"});
  Def<std::string>(m, n, "ToText", api.to_text,
                   "The aligned text of m, one row per line: \"( (1 22)\\n  (3  4) )\".", in_m);
}

// With a single operation there is no API struct. The parameter's type spells out what a MatrixOut
// followed by a Flag expands to.
template <class E>
void BindGaussElim(py::module_& parent, const char* n,
                   tarvex_status (*triangularize)(E*, std::uint32_t, std::uint32_t, std::size_t,
                                                  bool)) {
  py::module_ m =
      parent.def_submodule(n, InstanceDoc<E>(n, "Gaussian elimination of 2-D arrays").c_str());
  Def(m, n, "Triangularize", triangularize,
      "Gaussian elimination with signed row exchanges, in place. For each pivot position (i, j), "
      "each row k below is exchanged with row i when |m[k][j]| is not <= |m[i][j]|, the row "
      "moving down negated; then, unless m[k][j] == 0, row k loses s = m[k][j] / m[i][j] times "
      "row i and m[k][j] := +0.0. The pivot row advances unless total and the pivot is zero: "
      "total False gives zeros below the diagonal, total True row-echelon form. The product of "
      "the diagonal keeps the determinant. SubscriptFault for a matrix without rows.",
      MatrixOut<E>{"m"}, Flag{"total"});
}

template <class E>
void BindSolver(py::module_& parent, const char* n, const auto& api) {
  py::module_ m = parent.def_submodule(
      n, InstanceDoc<E>(n, "linear systems, determinants and inverses of 2-D arrays").c_str());
  // A singular or overflowing system is an ordinary return value, not an exception. Only a matrix
  // of unsuitable shape raises, as a fault.
  Def<tarvex_solve_status>(
      m, n, "Solve", api.solve,
      "Solves A X = B for the augmented n x (n + k) matrix ab = [A | B] in place: Gaussian "
      "elimination of ab, then back substitution from the last row up, each sum in double. On "
      "return the first n columns hold U and, when the status is Solved or Overflow, the last k "
      "hold X. NotFinite is told before anything is written; Singular leaves [U | C]. "
      "AssertionFault unless ab has at least as many columns as rows.",
      MatrixOut<E>{"ab"});
  Def<double>(m, n, "Determinant", api.determinant,
              "The determinant of the square a, which is overwritten by U: the product of the "
              "pivots in double, from 1.0. AssertionFault unless a is square.",
              MatrixOut<E>{"a"});
  // For n = 2 the array is 2 x 4: A goes into columns 0 and 1, and the inverse is read from
  // columns 2 and 3.
  Def<tarvex_solve_status>(
      m, n, "Inverse", api.inverse,
      "Inverts A, the left half of the n x 2n matrix ai, in place: the right half is "
      "overwritten by the identity and solved for as B of Solve, so that ai = [U | A^-1] when "
      "the status is Solved. AssertionFault unless ai has twice as many columns as rows.",
      MatrixOut<E>{"ai"});
}

// The thread count and kernel target, for the package's control functions.
void BindControl(py::module_& m) {
  // These bypass Def, so pybind11 converts and checks their arguments in its usual way, and they
  // run with the GIL held.
  m.def("_thread_count", &tarvex_thread_count);
  m.def("_set_thread_count", &tarvex_set_thread_count, "count"_a);
  m.def("_kernel_target", [] { return String(tarvex_kernel_target()); });
  m.def("_kernel_targets", [] {
    // The first call passes no buffer and serves only to learn how many names there are. The
    // second fills the buffer, and the resize keeps as many as that call reported.
    std::vector<tarvex_text> targets(tarvex_kernel_targets(nullptr, 0));
    targets.resize(tarvex_kernel_targets(targets.data(), targets.size()));
    py::list names;
    for (const tarvex_text& target : targets) names.append(String(target));
    return names;
  });
  // The view made by Text points into `name`, which lives until the C function has returned.
  m.def("_set_kernel_target",
        [](const std::string& name) { return tarvex_set_kernel_target(Text(name)); }, "name"_a);
}

}  // namespace

// The C functions of one instance, as members named after them.
// clang-format off
#define TARVEX_FUNCTION(prefix, name) decltype(&prefix##_##name) name = &prefix##_##name;
// A function of matrices, which the module calls with each matrix's row stride.
#define TARVEX_STRIDED(prefix, name) \
  decltype(&prefix##_##name##_strided) name = &prefix##_##name##_strided;
// Each entry becomes a member initialised with its function's address, so "dim" under tarvex_rn is
// a pointer to tarvex_rn_dim with exactly its declared type. A new vector operation needs an entry
// here and a Def in BindVector.
#define TARVEX_VECTOR_API(prefix)                                                                  \
  struct {                                                                                         \
    TARVEX_FUNCTION(prefix, dim)                                                                   \
    TARVEX_FUNCTION(prefix, fill)                                                                  \
    TARVEX_FUNCTION(prefix, axis)                                                                  \
    TARVEX_FUNCTION(prefix, get)                                                                   \
    TARVEX_FUNCTION(prefix, set)                                                                   \
    TARVEX_FUNCTION(prefix, add)                                                                   \
    TARVEX_FUNCTION(prefix, sub)                                                                   \
    TARVEX_FUNCTION(prefix, neg)                                                                   \
    TARVEX_FUNCTION(prefix, scale)                                                                 \
    TARVEX_FUNCTION(prefix, weigh)                                                                 \
    TARVEX_FUNCTION(prefix, mix)                                                                   \
    TARVEX_FUNCTION(prefix, modify)                                                                \
    TARVEX_FUNCTION(prefix, norm)                                                                  \
    TARVEX_FUNCTION(prefix, norm_sqr)                                                              \
    TARVEX_FUNCTION(prefix, dir)                                                                   \
    TARVEX_FUNCTION(prefix, dist)                                                                  \
    TARVEX_FUNCTION(prefix, dist_sqr)                                                              \
    TARVEX_FUNCTION(prefix, linf_norm)                                                             \
    TARVEX_FUNCTION(prefix, linf_dist)                                                             \
    TARVEX_FUNCTION(prefix, linf_dir)                                                              \
    TARVEX_FUNCTION(prefix, dot)                                                                   \
    TARVEX_FUNCTION(prefix, cos)                                                                   \
    TARVEX_FUNCTION(prefix, sin)                                                                   \
    TARVEX_FUNCTION(prefix, decompose)                                                             \
    TARVEX_STRIDED(prefix, triangularize)                                                          \
    TARVEX_FUNCTION(prefix, to_real)                                                               \
    TARVEX_FUNCTION(prefix, to_long_real)                                                          \
    TARVEX_FUNCTION(prefix, from_real)                                                             \
    TARVEX_FUNCTION(prefix, from_long_real)                                                        \
    TARVEX_FUNCTION(prefix, urandom)                                                               \
    TARVEX_FUNCTION(prefix, nrandom)                                                               \
    TARVEX_FUNCTION(prefix, print)                                                                 \
    TARVEX_FUNCTION(prefix, to_text)                                                               \
  }

// All entries are strided functions, since the matrix arguments of Def always pass a row stride.
// An unstrided one would not match the argument list and would fail to compile in BindMatrix.
#define TARVEX_MATRIX_API(prefix)                                                                  \
  struct {                                                                                         \
    TARVEX_STRIDED(prefix, nrows)                                                                  \
    TARVEX_STRIDED(prefix, ncols)                                                                  \
    TARVEX_STRIDED(prefix, fill)                                                                   \
    TARVEX_STRIDED(prefix, identity)                                                               \
    TARVEX_STRIDED(prefix, diagonal)                                                               \
    TARVEX_STRIDED(prefix, get)                                                                    \
    TARVEX_STRIDED(prefix, set)                                                                    \
    TARVEX_STRIDED(prefix, map_row)                                                                \
    TARVEX_STRIDED(prefix, map_col)                                                                \
    TARVEX_STRIDED(prefix, mul)                                                                    \
    TARVEX_STRIDED(prefix, triangularize)                                                          \
    TARVEX_STRIDED(prefix, to_real)                                                                \
    TARVEX_STRIDED(prefix, to_long_real)                                                           \
    TARVEX_STRIDED(prefix, from_real)                                                              \
    TARVEX_STRIDED(prefix, from_long_real)                                                         \
    TARVEX_STRIDED(prefix, print)                                                                  \
    TARVEX_STRIDED(prefix, to_text)                                                                \
  }

// "solve" under tarvex_solver_real becomes tarvex_solver_real_solve_strided. BindSolver reads
// these members by name.
#define TARVEX_SOLVER_API(prefix)                                                                  \
  struct {                                                                                         \
    TARVEX_STRIDED(prefix, solve)                                                                  \
    TARVEX_STRIDED(prefix, determinant)                                                            \
    TARVEX_STRIDED(prefix, inverse)                                                                \
  }
// clang-format on

PYBIND11_MODULE(_tarvex, m) {
  m.doc() = "The tarvex library over numpy arrays; import tarvex rather than this module.";
  // The fault classes, imported now so that a broken package fails at import, not at a fault.
  py::module_::import("tarvex._faults");

  // Declared before the operations, which recognise and unwrap this class when it is passed as
  // rnd.
  py::class_<SeededRandom>(m, "SeededRandom",
                           "A seedable generator whose sequence for a seed is the same on every "
                           "platform: std::mt19937_64, uniform draws from its top 53 (24) bits "
                           "in [0, 1), Gaussian draws by Marsaglia's polar method with the "
                           "library's own logarithm. Its draws hold a lock, so threads may share "
                           "one; the order of their draws is theirs to fix.")
      .def(py::init<std::uint64_t>(), "seed"_a)
      .def(
          "UniformReal",
          [](SeededRandom& r) { return r.Draw(&tarvex_random_source::uniform_real); },
          "A uniform float32 in [0, 1), as a float.")
      .def(
          "UniformLongReal",
          [](SeededRandom& r) { return r.Draw(&tarvex_random_source::uniform_long_real); },
          "A uniform float64 in [0, 1).")
      .def(
          "GaussianReal",
          [](SeededRandom& r) { return r.Draw(&tarvex_random_source::gaussian_real); },
          "The next Gaussian float64 rounded to float32, as a float.")
      .def(
          "GaussianLongReal",
          [](SeededRandom& r) { return r.Draw(&tarvex_random_source::gaussian_long_real); },
          "A Gaussian float64: mean 0, standard deviation 1.");

  // Registering the enum is what lets Solve and Inverse return it: pybind11 looks the type up when
  // it converts their result.
  py::enum_<tarvex_solve_status>(m, "SolveStatus",
                                 "What became of a linear system, in the order the solver "
                                 "looks for it.")
      .value("Solved", TARVEX_SOLVED, "Every pivot is non-zero and the solution finite.")
      .value("NotFinite", TARVEX_NOT_FINITE,
             "An element of the system is an infinity or a NaN; nothing was written.")
      .value("Singular", TARVEX_SINGULAR, "A pivot is zero: no unique solution.")
      .value("Overflow", TARVEX_OVERFLOW,
             "The pivots are non-zero, but an element of U or of the solution is not finite.");
  // Placed before the signatures are switched off, so the control functions keep the ones pybind11
  // generates.
  BindControl(m);

  // The operations bind their own arguments and state their signatures in their docstrings.
  py::options options;
  // pybind11 would otherwise head each docstring with (*args, **kwargs), which says nothing about
  // the real arguments. The setting lasts as long as `options` and is restored at the end of this
  // initialisation.
  options.disable_function_signatures();
  // These structs need to live only until the Bind calls below are done, because Def copies each
  // function pointer into the Python function it creates.
  const TARVEX_VECTOR_API(tarvex_rn) rn;
  const TARVEX_VECTOR_API(tarvex_lrn) lrn;
  const TARVEX_MATRIX_API(tarvex_rmxn) rmxn;
  const TARVEX_MATRIX_API(tarvex_lrmxn) lrmxn;
  // The element type has to agree with the prefix of the API struct. Pairing float with the double
  // functions would not compile, since the pointer types differ.
  BindVector<float>(m, "RN", "the vector operations over 1-D arrays", rn);
  BindVector<double>(m, "LRN", "the vector operations over 1-D arrays", lrn);
  BindMatrix<float>(m, "RMxN", rmxn);
  BindMatrix<double>(m, "LRMxN", lrmxn);
  // The strided function is passed directly, so views such as a[1::2] work here just as they do in
  // the matrix modules.
  BindGaussElim<float>(m, "GaussElimReal", &tarvex_gauss_elim_real_triangularize_strided);
  BindGaussElim<double>(m, "GaussElimLongReal",
                        &tarvex_gauss_elim_long_real_triangularize_strided);
  const TARVEX_SOLVER_API(tarvex_solver_real) solver_real;
  const TARVEX_SOLVER_API(tarvex_solver_long_real) solver_long_real;
  BindSolver<float>(m, "SolverReal", solver_real);
  BindSolver<double>(m, "SolverLongReal", solver_long_real);
}
