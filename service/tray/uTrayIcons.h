#pragma once
// The five tray icons, drawn at run time: 0 idle, 1 receiving, 2 sending, 3 paused, 4 new mail.
#include <QIcon>

namespace TrayIcons {
inline constexpr int Idle = 0;
inline constexpr int Receiving = 1;
inline constexpr int Sending = 2;
inline constexpr int Paused = 3;
inline constexpr int NewMail = 4;
inline constexpr int Count = 5;

// The icon of `index`; an index out of range gives the idle icon.
QIcon Icon(int index);
}  // namespace TrayIcons
