/*
 * Exports the message, reads it with the mail component, gathers its To addresses and writes the
 * web archive beside it. `superseded` is checked between the steps, so an overtaken request stops
 * early with what it has. A NuvixError ends the work with its text kept in `error`.
 */
#include "PreviewArchive.h"

#include "PreviewLimits.h"
#include "uDataUtilities.h"

#include "MailComponent.h"
#include "core/NuvixError.h"

#include <QFileInfo>
#include <QStringList>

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
            // A MailError while reading leaves readable false and no archive, without error text.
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
        // E.g. "/w/" and "/w/42.eml" give "/w/42.mht".
        result.archivePath = workDirectory + QFileInfo(result.emlPath).completeBaseName() + QStringLiteral(".mht");
        result.shownAsText = PreviewLimits::SaveMht(*email, result.archivePath);
    } catch (const NuvixError& e) {
        result.error = e.text();
    }
    return result;
}
