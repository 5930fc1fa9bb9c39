/* The Simple MAPI interface that libmapton.so exports, with fixed-width types: ULONG and FLAGS
 * are 32 bits, handles and UI parameters pointer-sized. Usable from C and C++. */
#ifndef NUVIX_MAPTON_H
#define NUVIX_MAPTON_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Fixed at 32 bits whatever width the platform's long has, so every structure below has the same
   size and offsets for each caller. */
typedef uint32_t ULONG;
typedef uint32_t FLAGS;
/* Pointer-sized, so a session handle can hold any pointer value; MAPILogon takes an LPLHANDLE for
   its session out-parameter. */
typedef uintptr_t LHANDLE;
typedef uintptr_t ULONG_PTR;
typedef LHANDLE* LPLHANDLE;
typedef ULONG* LPULONG;
typedef char* LPSTR;
typedef void* LPVOID;

/* The library reads these structures straight from the caller's memory, so field order and types
   are part of the exported interface. Changing one shifts offsets that callers already built still
   use. */
typedef struct {
    ULONG ulReserved;
    ULONG flFlags;
    ULONG nPosition;
    /* Raw path bytes: the send code opens the file with them unchanged and names the attachment
       after the last path part, decoded as text. */
    LPSTR lpszPathName;
    LPSTR lpszFileName;
    LPVOID lpFileType;
} MapiFileDesc, *lpMapiFileDesc;

typedef struct {
    ULONG ulReserved;
    ULONG ulRecipClass; /* MAPI_ORIG 0, MAPI_TO 1, MAPI_CC 2, MAPI_BCC 3 */
    LPSTR lpszName;
    LPSTR lpszAddress;
    ULONG ulEIDSize;
    LPVOID lpEntryID;
} MapiRecipDesc, *lpMapiRecipDesc;

typedef struct {
    ULONG ulReserved; /* 65001: the strings are UTF-8 */
    LPSTR lpszSubject;
    LPSTR lpszNoteText;
    LPSTR lpszMessageType;
    LPSTR lpszDateReceived;
    LPSTR lpszConversationID;
    FLAGS flFlags;
    /* Optional: null means the message names no sender. */
    lpMapiRecipDesc lpOriginator;
    /* Counts the entries of lpRecips. The send code reads no entries while lpRecips is null,
       whatever this count says, and the same holds for nFileCount and lpFiles. */
    ULONG nRecipCount;
    lpMapiRecipDesc lpRecips;
    ULONG nFileCount;
    lpMapiFileDesc lpFiles;
} MapiMessage, *lpMapiMessage;

/* One unnamed enum holds recipient classes, result codes and a code page, so equal values such as
   MAPI_ORIG and SUCCESS_SUCCESS (both 0) are distinct meanings, not aliases. */
enum {
    MAPI_ORIG = 0,
    MAPI_TO = 1,
    MAPI_CC = 2,
    MAPI_BCC = 3,
    SUCCESS_SUCCESS = 0,
    MAPI_E_FAILURE = 2,
    MAPI_E_NOT_SUPPORTED = 26,
    MAPI_CP_UTF8 = 65001
};

ULONG MAPILogon(ULONG_PTR ulUIParam, LPSTR lpszProfileName, LPSTR lpszPassword, FLAGS flFlags, ULONG ulReserved,
                LPLHANDLE lplhSession);
ULONG MAPILogoff(LHANDLE lhSession, ULONG_PTR ulUIParam, FLAGS flFlags, ULONG ulReserved);
ULONG MAPISendMail(LHANDLE lhSession, ULONG_PTR ulUIParam, lpMapiMessage lpMessage, FLAGS flFlags, ULONG ulReserved);
ULONG MAPISendDocuments(ULONG_PTR ulUIParam, LPSTR lpszDelimChar, LPSTR lpszFilePaths, LPSTR lpszFileNames,
                        ULONG ulReserved);
ULONG MAPIFindNext(LHANDLE lhSession, ULONG_PTR ulUIParam, LPSTR lpszMessageType, LPSTR lpszSeedMessageID,
                   FLAGS flFlags, ULONG ulReserved, LPSTR lpszMessageID);
ULONG MAPIReadMail(LHANDLE lhSession, ULONG_PTR ulUIParam, LPSTR lpszMessageID, FLAGS flFlags, ULONG ulReserved,
                   lpMapiMessage* lppMessage);
ULONG MAPISaveMail(LHANDLE lhSession, ULONG_PTR ulUIParam, lpMapiMessage lpMessage, FLAGS flFlags, ULONG ulReserved,
                   LPSTR lpszMessageID);
ULONG MAPIDeleteMail(LHANDLE lhSession, ULONG_PTR ulUIParam, LPSTR lpszMessageID, FLAGS flFlags, ULONG ulReserved);
ULONG MAPIFreeBuffer(LPVOID pv);
ULONG MAPIAddress(LHANDLE lhSession, ULONG_PTR ulUIParam, LPSTR lpszCaption, ULONG nEditFields, LPSTR lpszLabels,
                  ULONG nRecips, lpMapiRecipDesc lpRecips, FLAGS flFlags, ULONG ulReserved, LPULONG lpnNewRecips,
                  lpMapiRecipDesc* lppNewRecips);
ULONG MAPIDetails(LHANDLE lhSession, ULONG_PTR ulUIParam, lpMapiRecipDesc lpRecip, FLAGS flFlags, ULONG ulReserved);
ULONG MAPIResolveName(LHANDLE lhSession, ULONG_PTR ulUIParam, LPSTR lpszName, FLAGS flFlags, ULONG ulReserved,
                      lpMapiRecipDesc* lppRecip);

#ifdef __cplusplus
}
#endif

#endif
