// The attachment strip shared by the preview and the editor: which attachments count as one.
#include "AttachmentStrip.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

std::unique_ptr<TMailAttachement> Row(int id, const QString& name) {
    auto a = std::make_unique<TDBAttachement>();
    a->Id = id;
    a->FileName = name;
    return a;
}

std::unique_ptr<TMailAttachement> File(const QString& path) {
    auto a = std::make_unique<TFileAttachement>();
    a->Path = path;
    a->FileName = path.section(QLatin1Char('/'), -1);
    return a;
}

std::unique_ptr<TMailAttachement> InMessage(const QString& eml, int index, const QString& name) {
    auto a = std::make_unique<TEMLAttachement>();
    a->EmlPath = eml;
    a->Index = index;
    a->FileName = name;
    return a;
}

}  // namespace

// One attachment is listed once however often it is added; two that only share a name (two rows,
// two files, two parts of one message) are two entries, so none is left out of a forwarded message.
TEST(AttachmentStrip, AnAttachmentIsListedOnceAndTwoThatShareANameTwice) {
    using Make = std::function<std::unique_ptr<TMailAttachement>()>;
    struct Case {
        const char* what;
        QList<Make> added;
        QStringList listed;
    };
    const Case cases[] = {
        {"one row twice", {[] { return Row(4, "a.txt"); }, [] { return Row(4, "A.TXT"); }}, {"a.txt"}},
        {"two rows of one name", {[] { return Row(4, "a.txt"); }, [] { return Row(5, "a.txt"); }}, {"a.txt", "a.txt"}},
        {"one file twice", {[] { return File("/d/a.txt"); }, [] { return File("/d/a.txt"); }}, {"a.txt"}},
        {"two files of one name", {[] { return File("/d/a.txt"); }, [] { return File("/e/a.txt"); }}, {"a.txt", "a.txt"}},
        {"one part of a message twice", {[] { return InMessage("/m.eml", 0, "same.txt"); }, [] { return InMessage("/m.eml", 0, "same.txt"); }},
         {"same.txt"}},
        {"two parts of one name", {[] { return InMessage("/m.eml", 0, "same.txt"); }, [] { return InMessage("/m.eml", 1, "SAME.txt"); }},
         {"SAME.txt", "same.txt"}},
        {"a row and a file of one name", {[] { return Row(4, "a.txt"); }, [] { return File("/d/a.txt"); }}, {"a.txt", "a.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TAttachmentStrip strip;
        for (const Make& make : c.added)
            strip.AddAttachmentItem(make());
        QStringList listed;
        for (int i = 0; i < strip.count(); ++i)
            listed << strip.item(i)->text();
        listed.sort();  // names that differ only in case sort in either order
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(strip.Caption(), QStringLiteral("Attachments (%1)").arg(c.listed.size()));
        strip.ClearAttachments();
        EXPECT_EQ(strip.Caption(), QStringLiteral("Attachments"));
    }
}
