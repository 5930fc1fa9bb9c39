// The Simple MAPI exports of libmapton.so. Only MAPISendMail works; the others answer
// MAPI_E_NOT_SUPPORTED and touch none of their arguments, so the library offers no session.
#include "mapton.h"
#include "uMapiSend.h"

#include <cstddef>

// extern "C" keeps the export names unmangled, so a loader can find them under the Simple MAPI
// names. Default visibility exports them even when the build hides symbols by default.
#define MAPTON_EXPORT extern "C" __attribute__((visibility("default")))

MAPTON_EXPORT ULONG MAPILogon(ULONG_PTR, LPSTR, LPSTR, FLAGS, ULONG, LPLHANDLE) { return MAPI_E_NOT_SUPPORTED; }
MAPTON_EXPORT ULONG MAPILogoff(LHANDLE, ULONG_PTR, FLAGS, ULONG) { return MAPI_E_NOT_SUPPORTED; }
// The session handle, UI parameter and flags are ignored; only the message and the reserved value
// reach SendMapiMessage.
MAPTON_EXPORT ULONG MAPISendMail(LHANDLE, ULONG_PTR, lpMapiMessage lpMessage, FLAGS, ULONG ulReserved) {
    return SendMapiMessage(lpMessage, ulReserved);
}
MAPTON_EXPORT ULONG MAPISendDocuments(ULONG_PTR, LPSTR, LPSTR, LPSTR, ULONG) { return MAPI_E_NOT_SUPPORTED; }
MAPTON_EXPORT ULONG MAPIFindNext(LHANDLE, ULONG_PTR, LPSTR, LPSTR, FLAGS, ULONG, LPSTR) { return MAPI_E_NOT_SUPPORTED; }
MAPTON_EXPORT ULONG MAPIReadMail(LHANDLE, ULONG_PTR, LPSTR, FLAGS, ULONG, lpMapiMessage*) { return MAPI_E_NOT_SUPPORTED; }
MAPTON_EXPORT ULONG MAPISaveMail(LHANDLE, ULONG_PTR, lpMapiMessage, FLAGS, ULONG, LPSTR) { return MAPI_E_NOT_SUPPORTED; }
MAPTON_EXPORT ULONG MAPIDeleteMail(LHANDLE, ULONG_PTR, LPSTR, FLAGS, ULONG) { return MAPI_E_NOT_SUPPORTED; }
// Frees nothing, since none of these exports hands out a buffer.
MAPTON_EXPORT ULONG MAPIFreeBuffer(LPVOID) { return MAPI_E_NOT_SUPPORTED; }
MAPTON_EXPORT ULONG MAPIAddress(LHANDLE, ULONG_PTR, LPSTR, ULONG, LPSTR, ULONG, lpMapiRecipDesc, FLAGS, ULONG, LPULONG,
                                lpMapiRecipDesc*) {
    return MAPI_E_NOT_SUPPORTED;
}
MAPTON_EXPORT ULONG MAPIDetails(LHANDLE, ULONG_PTR, lpMapiRecipDesc, FLAGS, ULONG) { return MAPI_E_NOT_SUPPORTED; }
MAPTON_EXPORT ULONG MAPIResolveName(LHANDLE, ULONG_PTR, LPSTR, FLAGS, ULONG, lpMapiRecipDesc*) {
    return MAPI_E_NOT_SUPPORTED;
}

// Fails the build if a structure's size or field offsets differ from the fixed layout callers pass
// in, so a mismatched integer or pointer size shows up at compile time rather than as misread
// fields.
static_assert(sizeof(MapiFileDesc) == 40 && offsetof(MapiFileDesc, lpszPathName) == 16);
static_assert(sizeof(MapiRecipDesc) == 40 && offsetof(MapiRecipDesc, lpszName) == 8 &&
              offsetof(MapiRecipDesc, lpszAddress) == 16);
// The counts are pinned along with the pointers, for example nRecipCount at 64 just before
// lpRecips at 72, so each array and its length are read from the places the caller wrote them.
static_assert(sizeof(MapiMessage) == 96 && offsetof(MapiMessage, lpszSubject) == 8 &&
              offsetof(MapiMessage, lpszNoteText) == 16 && offsetof(MapiMessage, lpOriginator) == 56 &&
              offsetof(MapiMessage, nRecipCount) == 64 && offsetof(MapiMessage, lpRecips) == 72 &&
              offsetof(MapiMessage, nFileCount) == 80 && offsetof(MapiMessage, lpFiles) == 88);
