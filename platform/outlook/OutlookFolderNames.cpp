/*
 * Recognizes Outlook's default mail folders by their names and tells mail folders apart by their
 * container class. namesOf maps one of four default folder numbers to a fixed list of names.
 * IsNameOf tidies the candidate name and compares it against that list. Any other number,
 * olFolderContacts included, maps to an empty list, so IsNameOf answers false for it.
 */
#include "OutlookFolderNames.h"

#include "OutlookSource.h"

#include <QStringList>

namespace OutlookFolderNames {

namespace {

// English, German, French, Spanish, Italian, Portuguese, Dutch, Swedish, Danish, Norwegian,
// Finnish, Polish, Czech, Russian, Turkish, Japanese, Chinese (simplified and traditional) and
// Korean, as Outlook names the folders of a new data file; a few earlier names too.
const QStringList& namesOf(int defaultFolder) {
    // Each list is a function-local static, built on the first call and shared by every later
    // call.
    static const QStringList inbox = {
        QStringLiteral("Inbox"), QStringLiteral("Posteingang"), QStringLiteral(u"Boîte de réception"),
        QStringLiteral("Bandeja de entrada"), QStringLiteral("Posta in arrivo"), QStringLiteral("Caixa de Entrada"),
        QStringLiteral("Postvak IN"), QStringLiteral("Inkorgen"), QStringLiteral("Indbakke"), QStringLiteral("Innboks"),
        QStringLiteral("Saapuneet"), QStringLiteral("Skrzynka odbiorcza"), QStringLiteral(u"Doručená pošta"),
        QStringLiteral(u"Входящие"), QStringLiteral("Gelen Kutusu"), QStringLiteral(u"受信トレイ"), QStringLiteral(u"收件箱"),
        QStringLiteral(u"收件匣"), QStringLiteral(u"받은 편지함")};
    static const QStringList drafts = {
        QStringLiteral("Drafts"), QStringLiteral(u"Entwürfe"), QStringLiteral("Brouillons"), QStringLiteral("Borradores"),
        QStringLiteral("Bozze"), QStringLiteral("Rascunhos"), QStringLiteral("Concepten"), QStringLiteral("Utkast"),
        QStringLiteral("Kladder"), QStringLiteral("Luonnokset"), QStringLiteral("Wersje robocze"), QStringLiteral("Koncepty"),
        QStringLiteral(u"Черновики"), QStringLiteral("Taslaklar"), QStringLiteral(u"下書き"), QStringLiteral(u"草稿"),
        QStringLiteral(u"임시 보관함")};
    static const QStringList outbox = {
        QStringLiteral("Outbox"), QStringLiteral("Postausgang"), QStringLiteral(u"Boîte d'envoi"),
        QStringLiteral("Bandeja de salida"), QStringLiteral("Posta in uscita"), QStringLiteral(u"Caixa de Saída"),
        QStringLiteral("Postvak UIT"), QStringLiteral("Utkorgen"), QStringLiteral("Udbakke"), QStringLiteral("Utboks"),
        QStringLiteral(u"Lähtevät"), QStringLiteral("Skrzynka nadawcza"), QStringLiteral(u"Pošta k odeslání"),
        QStringLiteral(u"Исходящие"), QStringLiteral("Giden Kutusu"), QStringLiteral(u"送信トレイ"), QStringLiteral(u"发件箱"),
        QStringLiteral(u"寄件匣"), QStringLiteral(u"보낼 편지함")};
    static const QStringList sent = {
        QStringLiteral("Sent Items"), QStringLiteral("Sent"), QStringLiteral("Gesendete Elemente"),
        QStringLiteral("Gesendete Objekte"), QStringLiteral(u"Éléments envoyés"), QStringLiteral("Elementos enviados"),
        QStringLiteral("Posta inviata"), QStringLiteral("Itens Enviados"), QStringLiteral("Verzonden items"),
        QStringLiteral("Skickat"), QStringLiteral("Skickade objekt"), QStringLiteral("Sendt post"),
        QStringLiteral("Sendte elementer"), QStringLiteral(u"Lähetetyt"), QStringLiteral(u"Elementy wysłane"),
        QStringLiteral(u"Odeslaná pošta"), QStringLiteral(u"Отправленные"), QStringLiteral(u"Gönderilmiş Öğeler"),
        QStringLiteral(u"送信済みアイテム"), QStringLiteral(u"已发送邮件"), QStringLiteral(u"寄件備份"),
        QStringLiteral(u"보낸 편지함")};
    // Returned by reference for every unknown folder number, so the caller's loop runs zero times.
    static const QStringList none;
    switch (defaultFolder) {
    case olFolderInbox: return inbox;
    case olFolderDrafts: return drafts;
    case olFolderOutbox: return outbox;
    case olFolderSentMail: return sent;
    default: return none;
    }
}

}  // namespace

bool IsNameOf(int defaultFolder, const QString& name) {
    // Trimming drops blanks around the name. NFC brings composed and decomposed spellings of the
    // same accented name to one form, so a name that carries a combining mark can still equal a
    // list entry.
    const QString wanted = name.trimmed().normalized(QString::NormalizationForm_C);
    for (const QString& known : namesOf(defaultFolder))
        if (known.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool IsMailClass(const QString& containerClass) {
    // Only the candidate is normalized; the list entries are compared exactly as written, except
    // for case.
    const QString note = QStringLiteral("IPF.Note");
    // The dot must follow: "IPF.Note.Custom" counts as mail, but "IPF.Notes" does not; an empty
    // class counts too.
    return containerClass.isEmpty() || containerClass.compare(note, Qt::CaseInsensitive) == 0 ||
           containerClass.startsWith(note + u'.', Qt::CaseInsensitive);
}

}  // namespace OutlookFolderNames
