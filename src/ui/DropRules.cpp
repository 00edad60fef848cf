// The drop-effect choice.
#include "ui/DropRules.h"

#include <initializer_list>

namespace drop {

std::uint32_t ChooseEffect(std::uint32_t keyState, std::uint32_t allowed) {
  const bool control = (keyState & kKeyControl) != 0;
  const bool shift = (keyState & kKeyShift) != 0;
  std::uint32_t wanted = kEffectNone;
  if (control && shift) return kEffectNone;
  if (control) {
    wanted = kEffectCopy;
  } else if (shift) {
    wanted = kEffectMove;
  } else {
    // With neither key held, the first allowed effect wins: allowed 6 (move and link) gives 2,
    // move.
    for (const std::uint32_t effect : {kEffectCopy, kEffectMove, kEffectLink}) {
      if (allowed & effect) return effect;
    }
    return kEffectNone;
  }
  // A key's effect is never swapped for another: Control with allowed 2 gives none.
  return (allowed & wanted) ? wanted : kEffectNone;
}

}  // namespace drop
