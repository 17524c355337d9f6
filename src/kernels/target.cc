// SPDX-License-Identifier: MIT
#include "kernels/target.h"

#include <hwy/highway.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tarvex/kernel_target.h"

namespace tarvex {
namespace kernels {
namespace {

// The targets compiled into the kernels that this CPU supports, best first, with their names.
struct Available {
  std::vector<std::int64_t> bits;
  std::vector<std::string> names;

  Available() {
    for (std::int64_t targets = hwy::SupportedTargets() & HWY_TARGETS; targets != 0;
         targets &= targets - 1) {
      const std::int64_t bit = targets & -targets;  // lower bits are better targets
      bits.push_back(bit);
      names.push_back(NameOf(bit));
    }
  }

  // Highway's name in lowercase, but for the portable C++ target, which compilers build as
  // emu128 or as scalar: one name on every build, so that forcing it works everywhere.
  static std::string NameOf(std::int64_t bit) {
    if (bit == HWY_EMU128 || bit == HWY_SCALAR) return "scalar";
    std::string name = hwy::TargetName(bit);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
  }

  std::string List() const {
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    return list;
  }

  // The position of that name, or the size if it has none.
  std::size_t Find(std::string_view name) const {
    return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
  }
};

const Available& TheAvailable() {
  static const Available available;
  return available;
}

struct Choice {
  hwy::ChosenTarget target;
  std::atomic<std::size_t> position{0};

  Choice() {
    const char* forced = std::getenv("TARVEX_TARGET");
    if (forced != nullptr && Use(forced)) return;
    Use(TheAvailable().names.front());
    // Said once, when the choice is made: a test or benchmark that forced a target this build
    // or CPU lacks would otherwise measure another one without knowing it.
    if (forced != nullptr) {
      std::fprintf(stderr,
                   "tarvex: TARVEX_TARGET=%s is not a kernel target of this build and CPU "
                   "(%s); running on %s\n",
                   forced, TheAvailable().List().c_str(), TheAvailable().names.front().c_str());
    }
  }

  bool Use(std::string_view name) {
    const Available& available = TheAvailable();
    const std::size_t found = available.Find(name);
    if (found == available.names.size()) return false;
    // Highway dispatches to the best target of a mask; clearing the better bits caps it.
    const std::int64_t bit = available.bits[found];
    target.Update(hwy::SupportedTargets() & ~(bit - 1));
    position.store(found);
    return true;
  }
};

Choice& TheChoice() {
  static Choice choice;
  return choice;
}

}  // namespace

hwy::ChosenTarget& ChosenTarget() { return TheChoice().target; }

}  // namespace kernels

std::string_view KernelTarget() {
  return kernels::TheAvailable().names[kernels::TheChoice().position.load()];
}

std::vector<std::string_view> KernelTargets() {
  const auto& names = kernels::TheAvailable().names;
  return {names.begin(), names.end()};
}

bool SetKernelTarget(std::string_view name) { return kernels::TheChoice().Use(name); }

}  // namespace tarvex
