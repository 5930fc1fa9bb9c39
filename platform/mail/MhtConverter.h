#pragma once
// Converts between web archives, HTML files with their pictures, and e-mail objects.
#include "EmailObject.h"

#include <QString>
#include <QStringList>
#include <memory>

class MhtConverter {
public:
    // Unpacks the web archive at `mhtPath`: the HTML document goes to `htmlPath` as UTF-8 (its
    // <meta> charset saying so), every other part into `partsDir` under a safe, de-duplicated
    // name, with the document's cid: and Content-Location references pointing at those files.
    // Relative `htmlPath` and `partsDir` are taken from `unpackDir`. Raises MailError or FileError.
    void unpackMht(const QString& mhtPath, const QString& unpackDir, const QString& htmlPath,
                   const QString& partsDir) const;

    // A new e-mail object whose HTML body is the file's document and whose related parts are
    // the pictures it refers to. Only files under the HTML file's own directory, or named in
    // `allowedFiles`, are read; every other reference (a received file:///home/... link) stays as
    // it is and is never embedded.
    std::unique_ptr<EmailObject> htmlFileToEmail(const QString& htmlPath, const QStringList& allowedFiles = {}) const;
    // The same for a document held as text, whose relative references resolve from `baseDir`
    // (the only directory whose files it brings along besides `allowedFiles`).
    std::unique_ptr<EmailObject> htmlToEmail(const QString& html, const QString& baseDir,
                                             const QStringList& allowedFiles = {}) const;
};
