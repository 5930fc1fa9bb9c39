#pragma once
// A list of e-mail objects handed to a sender as one batch. It owns them.
#include "EmailObject.h"

#include <memory>
#include <vector>

class EmailBundle {
public:
    void addEmail(std::unique_ptr<EmailObject> email);
    int messageCount() const { return int(m_emails.size()); }
    // The e-mail object at `index`; raises MailError when there is none.
    EmailObject& getEmail(int index) const;

private:
    std::vector<std::unique_ptr<EmailObject>> m_emails;
};
