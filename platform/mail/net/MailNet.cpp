/*
 * Runs libcurl's global set-up once per process and reports a failure as ProtocolError(Failed).
 */
#include "MailNet.h"

#include "ProtocolError.h"

#include <curl/curl.h>
#include <mutex>

void MailNetInit() {
    static std::once_flag once;
    // A throw leaves the flag unset, so a later call tries again.
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw ProtocolError(ProtocolError::Failed, QStringLiteral("The network library could not be initialised."));
    });
}
