/*
 * A leading digit gives the priority, 0 to 9; anything else gives 3.
 */
#include "store/MailPriority.h"

int PriorityFromHeader(const QString& value) {
    if (value.isEmpty())
        return 3;
    const QChar c = value.at(0);
    return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : 3;
}
