// The font names the editing tool bars offer: each family once, by the name the editing surface
// understands, whatever foundries a machine has installed.
#include "ScreenFonts.h"

#include <gtest/gtest.h>

TEST(ScreenFonts, EachFamilyOnceByItsPlainName) {
    // Qt names a family that two foundries provide "<family> [<foundry>]" (fonts-urw-base35 beside
    // gsfonts gives "Z003 [urw]" and "Z003 [UKWN]").
    const QStringList qt = {"Z003 [urw]",       "DejaVu Sans", "Z003 [UKWN]", "Nimbus Roman [urw]", "Sans Serif",
                            "dejavu sans",      "Monospace",   "Bitstream Charter", "Nimbus Roman [UKWN]"};
    EXPECT_EQ(FontFamilyNames(qt), QStringList({"Bitstream Charter", "DejaVu Sans", "Nimbus Roman", "Z003"}));

    const QStringList screen = ScreenFontNames();
    for (const QString& name : screen) {
        EXPECT_FALSE(name.contains(QLatin1Char('['))) << name.toStdString();
        EXPECT_EQ(IndexOfFontName(screen, name), screen.indexOf(name)) << "twice: " << name.toStdString();
    }
}
