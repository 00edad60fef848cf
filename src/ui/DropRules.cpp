// The drop-effect choice and the dropped-paths text.
#include "ui/DropRules.h"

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
    for (const std::uint32_t effect : {kEffectCopy, kEffectMove, kEffectLink}) {
      if (allowed & effect) return effect;
    }
    return kEffectNone;
  }
  return (allowed & wanted) ? wanted : kEffectNone;
}

Text JoinDroppedPaths(const TextArray& paths) {
  if (paths.size() == 1) return paths.front();
  Text text;
  std::size_t size = 0;
  for (const Text& path : paths) size += path.size() + 2;
  text.reserve(size);
  for (const Text& path : paths) {
    text += path;
    text += "\r\n";
  }
  return text;
}

}  // namespace drop
