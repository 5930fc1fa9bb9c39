#include "PreviewArchive.h"

#include "PreviewLimits.h"
#include "uDataUtilities.h"
#include "uGeneralUtils.h"

#include "MailComponent.h"
#include "core/NuvixError.h"

#include <QFileInfo>
#include <QStringList>

namespace {

// Writes the archive of `email` to `path`; a body beyond the bounds becomes a page of its text
// (the plain-text body when the message has one). Whether it did.
bool WriteBoundedArchive(const EmailObject& email, const QString& path) {
    const bool html = email.hasHtmlBody();
    const QString body = html ? email.htmlBody() : email.plainTextBody();
    if (html ? PreviewLimits::HtmlFits(body) : PreviewLimits::TextFits(body)) {
        email.saveMht(path);
        return false;
    }
    QString text;
    bool whole = true;
    if (!html || email.hasPlainTextBody()) {
        text = html ? email.plainTextBody() : body;
    } else {
        // Only as much markup as can give a page of text is read.
        whole = body.size() <= PreviewLimits::kMaxHtmlChars;
        text = HtmlToText(whole ? body : body.left(PreviewLimits::kMaxHtmlChars));
    }
    std::unique_ptr<EmailObject> page = NewEmail();
    page->setHtmlBody(PreviewLimits::TextPage(text, whole));
    page->saveMht(path);
    return true;
}

}  // namespace

TPreviewArchive PreparePreviewArchive(qint32 mailId, const QString& workDirectory, const std::function<bool()>& superseded) {
    TPreviewArchive result;
    if (workDirectory.isEmpty())
        return result;  // never into the current directory
    try {
        result.emlPath = ExportMailToFile(mailId, workDirectory);
        if (result.emlPath.isEmpty() || superseded())
            return result;
        std::unique_ptr<EmailObject> email;
        try {
            email = LoadEmailFile(result.emlPath);
        } catch (const MailError&) {
            return result;
        }
        if (!email)
            return result;
        result.readable = true;
        QStringList to;
        for (int i = 0; i < email->numTo(); ++i)
            to << email->toAddr(i);
        result.toText = to.join(QLatin1Char(';'));
        if (superseded())
            return result;
        result.archivePath = workDirectory + QFileInfo(result.emlPath).completeBaseName() + QStringLiteral(".mht");
        result.shownAsText = WriteBoundedArchive(*email, result.archivePath);
    } catch (const NuvixError& e) {
        result.error = e.text();
    }
    return result;
}
