// SPDX-License-Identifier: MIT
// Element texts for printing: the formatter type, the default formatters, and the text width
// and padding that aligned matrix printing uses.
#ifndef TARVEX_FORMAT_H_
#define TARVEX_FORMAT_H_

#include "tarvex/language.h"
#if TARVEX_CXX20

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "tarvex/export.h"

namespace tarvex {

template <class E>
class FormatProc;

// A callable object, other than a FormatProc, that turns an E into a std::string.
template <class F, class E>
concept ElementFormatter = std::is_object_v<std::remove_reference_t<F>> &&
                           !std::is_same_v<std::remove_cvref_t<F>, FormatProc<E>> &&
                           std::is_invocable_r_v<std::string, std::remove_reference_t<F>&, E>;

// The element formatter of the printing operations (FormatProc): called with one element exactly
// as stored (a float for RN and RMxN, a double for LRN and LRMxN), it returns that element's
// text. It accepts a plain function or any callable, capturing lambdas included.
//
// A FormatProc refers to the callable and does not own it: two words, trivially copied, no
// allocation, the same layout whatever the standard library. It is meant as a parameter: a
// temporary lambda passed to Print lives as long as the call. A FormatProc kept in a variable
// must not outlive the callable it was made from.
template <class E>
class FormatProc {
 public:
  static_assert(std::is_same_v<E, float> || std::is_same_v<E, double>);

  // Refers to a plain function, FormatElement among them.
  FormatProc(std::string (*function)(E)) noexcept  // NOLINT: implicit by design
      : entity_{.function = function}, call_(&CallFunction) {}

  template <ElementFormatter<E> F>
  // Refers to `callable`, which must outlive this FormatProc.
  FormatProc(F&& callable) noexcept  // NOLINT: implicit by design
      : entity_{.object = std::addressof(callable)},
        call_(&CallObject<std::remove_reference_t<F>>) {}

  // The text of `element`, from the function or callable referred to.
  std::string operator()(E element) const { return call_(entity_, element); }

 private:
  union Entity {
    const void* object;
    std::string (*function)(E);
  };

  static std::string CallFunction(Entity entity, E element) { return entity.function(element); }

  template <class F>
  static std::string CallObject(Entity entity, E element) {
    // const_cast restores the callable's own constness, which addressof dropped into void*.
    return (*static_cast<F*>(const_cast<void*>(entity.object)))(element);
  }

  Entity entity_;
  std::string (*call_)(Entity, E);
};

// The default formatters, used by ToText: the shortest text that reads back (std::from_chars,
// strtof/strtod) to the same value in the element's own precision, as std::to_chars chooses it:
// 0.1f gives "0.1", 1e20f "1e+20", 100.0 "100". Infinities give "inf" and "-inf", -0.0 gives
// "-0", and every NaN, whatever its sign and payload, gives "nan". Locale-independent.
TARVEX_API std::string FormatElement(float element);
// The default formatter for double elements, as for float above.
TARVEX_API std::string FormatElement(double element);

// The width of a text in characters: UTF-8 code points, so one per byte of ASCII text.
TARVEX_API std::size_t TextLength(std::string_view text);

// `text` preceded by as many `fill` characters as bring it to `width` characters; `text`
// itself when it is at least that wide.
TARVEX_API std::string AlignRight(std::string_view text, std::size_t width, char fill = ' ');

}  // namespace tarvex

#endif  // TARVEX_CXX20
#endif  // TARVEX_FORMAT_H_
