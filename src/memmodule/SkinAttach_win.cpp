// Mapping the carried skinning kit at start-up and handing it the carried skin once
// the main window exists.
#include "memmodule/SkinAttach.h"

#include "memmodule/CallByAddress.h"
#include "memmodule/CarriedKit.h"

void LoadSkinKit(MemoryModule& kit) {
  // A kit that fails to map stays empty; the windows then stay unskinned.
  (void)kit.Load(CarriedKitImage(), nullptr, 0);
}

void AttachSkin(const MemoryModule& kit) {
  const std::uint32_t attach = kit.GetProc("SkinAttachRes");
  if (attach == 0) return;
  // The carried constant itself, not a copy: the kit may keep reading it. No password.
  const std::span<const std::uint8_t> skin = CarriedSkinData();
  (void)CallByAddress(attach, AddressOf(skin.data()), static_cast<std::uint32_t>(skin.size()), 0, 0, 0, 0);
}
