#pragma once
// The fifteen colours a message can be marked with, as Windows colour values (red + 256 x green +
// 65536 x blue, what Mail.Color stores), in menu order; and conversions to and from QColor.
#include <QColor>
#include <QIcon>
#include <array>

struct TMailColor {
    const char* caption;
    quint32 value;
};

inline constexpr std::array<TMailColor, 15> MailColors{{
    {"Red", 255},
    {"Yellow", 65535},
    {"Lime", 65280},
    {"Aqua", 16776960},
    {"Blue", 16711680},
    {"Fuchsia", 16711935},
    {"Maroon", 128},
    {"Olive", 32896},
    {"Green", 32768},
    {"Navy", 8388608},
    {"Purple", 8388736},
    {"Teal", 8421376},
    {"Gray", 8421504},
    {"Silver", 12632256},
    {"Black", 0},
}};

inline quint32 ColorValue(const QColor& c) { return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16; }
inline QColor ToQColor(quint32 value) { return QColor(int(value & 0xFF), int(value >> 8 & 0xFF), int(value >> 16 & 0xFF)); }

// The small bitmap of a colour entry.
QIcon ColorBitmap(quint32 value);
