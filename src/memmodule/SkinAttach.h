// Mapping the carried skinning kit at start-up and attaching it to the windows.
#pragma once

// Maps the carried kit into AppState's skinKit; a failure leaves it empty, silently.
void LoadSkinKit();
// Hands the carried skin to the kit's attach routine, when the kit is mapped.
void AttachSkin();
