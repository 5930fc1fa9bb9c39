// The theme preview on the real editing surface: the rule in effect is always the last theme's,
// the picture follows the theme, and the sample text is there.
#include "EditorProbe.h"
#include "HtmlEditor.h"
#include "ThemePreview.h"
#include "ThemesFixture.h"

#include <QTest>

namespace {

using Preview = ThemesFixture;

QString BodyStyle(HtmlEditor& editor, const char* property) {
    return EditorProbe::eval(editor, QStringLiteral("getComputedStyle(document.body).%1").arg(QLatin1String(property)))
        .toString();
}

TEST_F(Preview, ShowsTheLastThemeItsPictureAndTheSampleText) {
    const QString picture = WriteFile("sky.png", QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg=="));
    TThemePreview preview;
    // Set before the surface exists: applied when it is made.
    preview.SetStyleRule(BuildThemeCss({"102030", "", "Courier New, Courier, mono", "20", "Italic", "", "bold"}));
    preview.SetBackgroundPicture(picture);
    preview.InsertText("Enter your text here!");
    preview.resize(400, 300);
    preview.show();
    HtmlEditor& editor = *preview.Editor();
    EXPECT_EQ(BodyStyle(editor, "backgroundColor"), "rgb(16, 32, 48)");
    EXPECT_TRUE(BodyStyle(editor, "fontFamily").contains("Courier New"));
    EXPECT_EQ(BodyStyle(editor, "fontStyle"), "italic");
    EXPECT_EQ(BodyStyle(editor, "fontWeight"), "700");
    EXPECT_TRUE(EditorProbe::eval(editor, "document.body.getAttribute('background')").toString().endsWith("/sky.png"));
    EXPECT_EQ(EditorProbe::eval(editor, "document.body.innerText.trim()").toString(), "Enter your text here!");
    // Picking a colour reads what the preview shows.
    QColor seen;
    (void)QTest::qWaitFor([&] { return (seen = preview.ColorAt({300, 250})) == QColor(16, 32, 48); }, 5000);
    EXPECT_EQ(seen, QColor(16, 32, 48));

    // A theme without a family and without a picture: nothing of the last one stays.
    preview.SetStyleRule(BuildThemeCss({}));
    preview.SetBackgroundPicture("");
    EXPECT_EQ(BodyStyle(editor, "backgroundColor"), "rgb(255, 255, 255)");
    EXPECT_FALSE(BodyStyle(editor, "fontFamily").contains("Courier New"));
    EXPECT_EQ(BodyStyle(editor, "fontStyle"), "normal");
    EXPECT_EQ(BodyStyle(editor, "fontWeight"), "400");
    EXPECT_EQ(BodyStyle(editor, "color"), "rgb(0, 0, 0)");
    EXPECT_FALSE(EditorProbe::eval(editor, "document.body.hasAttribute('background')").toBool());

    // A stored rule is style text only: markup in it adds no element.
    preview.SetStyleRule("body { color: #ff0000 } </style><img id=x src=y>");
    EXPECT_FALSE(EditorProbe::eval(editor, "!!document.getElementById('x')").toBool());
    EXPECT_EQ(EditorProbe::eval(editor, "document.body.innerText.trim()").toString(), "Enter your text here!");
}

}  // namespace
