// The program's icon group in an executable's resources (src/ui/ProgramIcon.rc), read
// by the resource compiler too. The first group, so Explorer shows it for the file.
#pragma once

#define QUENLO_PROGRAM_ICON 1

#ifndef RC_INVOKED
inline constexpr int kProgramIconId = QUENLO_PROGRAM_ICON;
#endif
