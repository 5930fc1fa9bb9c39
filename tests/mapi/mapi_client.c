/* Loads libmapton.so by dlopen and calls its exports the way a Simple MAPI client does.
 *   mapi_client <library> stubs        every export but MAPISendMail, and a null message
 *   mapi_client <library> send <files>  one message with recipients, originator and the files
 *   mapi_client <library> latin1        a message whose texts are Windows-1252 bytes
 *   mapi_client <library> utf8          the same texts as UTF-8, flagged by ulReserved
 * Prints each result code; the exit code is 0 when every code was the expected one. */
#include "mapton.h"

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

/* Pointer types for the twelve exports, so each dlsym result can be cast and called with its full
   signature. */
typedef ULONG (*Logon)(ULONG_PTR, LPSTR, LPSTR, FLAGS, ULONG, LPLHANDLE);
typedef ULONG (*Logoff)(LHANDLE, ULONG_PTR, FLAGS, ULONG);
typedef ULONG (*SendMail)(LHANDLE, ULONG_PTR, lpMapiMessage, FLAGS, ULONG);
typedef ULONG (*SendDocuments)(ULONG_PTR, LPSTR, LPSTR, LPSTR, ULONG);
typedef ULONG (*FindNext)(LHANDLE, ULONG_PTR, LPSTR, LPSTR, FLAGS, ULONG, LPSTR);
typedef ULONG (*ReadMail)(LHANDLE, ULONG_PTR, LPSTR, FLAGS, ULONG, lpMapiMessage*);
typedef ULONG (*SaveMail)(LHANDLE, ULONG_PTR, lpMapiMessage, FLAGS, ULONG, LPSTR);
typedef ULONG (*DeleteMail)(LHANDLE, ULONG_PTR, LPSTR, FLAGS, ULONG);
typedef ULONG (*FreeBuffer)(LPVOID);
typedef ULONG (*Address)(LHANDLE, ULONG_PTR, LPSTR, ULONG, LPSTR, ULONG, lpMapiRecipDesc, FLAGS, ULONG, LPULONG,
                         lpMapiRecipDesc*);
typedef ULONG (*Details)(LHANDLE, ULONG_PTR, lpMapiRecipDesc, FLAGS, ULONG);
typedef ULONG (*ResolveName)(LHANDLE, ULONG_PTR, LPSTR, FLAGS, ULONG, lpMapiRecipDesc*);

/* Counts missing exports, unexpected result codes and arguments written through. Any nonzero count
   makes main exit with 1. */
static int failures = 0;

/* Prints each result on stdout as '<name> <code>' for the calling test to read. A mismatch also
   goes to stderr, which the test counts as a failure on its own. */
static void expect(const char* what, ULONG got, ULONG wanted) {
    printf("%s %u\n", what, (unsigned)got);
    if (got != wanted) {
        fprintf(stderr, "%s returned %u, expected %u\n", what, (unsigned)got, (unsigned)wanted);
        ++failures;
    }
}

/* Looks up one export. A missing export is counted as a failure and NULL is returned, so callers
   check before calling. */
static void* symbol(void* lib, const char* name) {
    void* f = dlsym(lib, name);
    if (!f) {
        fprintf(stderr, "missing export %s\n", name);
        ++failures;
    }
    return f;
}

int main(int argc, char** argv) {
    /* Exit code 2 marks a usage or loading problem, kept apart from 1, a wrong result. */
    if (argc < 3)
        return 2;
    /* RTLD_NOW resolves every symbol at load time. An unresolved dependency therefore fails here
       with dlerror's text, not at the first call. */
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    /* Every mode needs MAPISendMail, so it is looked up before the mode is chosen. */
    SendMail sendMail = (SendMail)symbol(lib, "MAPISendMail");
    if (!sendMail)
        return 1;

    if (strcmp(argv[2], "stubs") == 0) {
        /* Each output argument starts at a sentinel value. After the calls they are compared again
           to show that no export wrote through its pointer. The pointer sentinels are never
           dereferenced. */
        LHANDLE session = 77;
        ULONG count = 5;
        lpMapiMessage read = (lpMapiMessage)0x1;
        lpMapiRecipDesc recip = (lpMapiRecipDesc)0x1;
        char id[64] = "untouched";
        Logon logon = (Logon)symbol(lib, "MAPILogon");
        Logoff logoff = (Logoff)symbol(lib, "MAPILogoff");
        SendDocuments sendDocuments = (SendDocuments)symbol(lib, "MAPISendDocuments");
        FindNext findNext = (FindNext)symbol(lib, "MAPIFindNext");
        ReadMail readMail = (ReadMail)symbol(lib, "MAPIReadMail");
        SaveMail saveMail = (SaveMail)symbol(lib, "MAPISaveMail");
        DeleteMail deleteMail = (DeleteMail)symbol(lib, "MAPIDeleteMail");
        FreeBuffer freeBuffer = (FreeBuffer)symbol(lib, "MAPIFreeBuffer");
        Address address = (Address)symbol(lib, "MAPIAddress");
        Details details = (Details)symbol(lib, "MAPIDetails");
        ResolveName resolveName = (ResolveName)symbol(lib, "MAPIResolveName");
        /* A missing export stops the run here, before anything is called through a NULL pointer. */
        if (failures)
            return 1;
        expect("MAPILogon", logon(0, "profile", "secret", 0, 0, &session), MAPI_E_NOT_SUPPORTED);
        expect("MAPILogoff", logoff(session, 0, 0, 0), MAPI_E_NOT_SUPPORTED);
        expect("MAPISendDocuments", sendDocuments(0, ";", "/tmp/a", "a", 0), MAPI_E_NOT_SUPPORTED);
        expect("MAPIFindNext", findNext(0, 0, NULL, NULL, 0, 0, id), MAPI_E_NOT_SUPPORTED);
        expect("MAPIReadMail", readMail(0, 0, id, 0, 0, &read), MAPI_E_NOT_SUPPORTED);
        expect("MAPISaveMail", saveMail(0, 0, NULL, 0, 0, id), MAPI_E_NOT_SUPPORTED);
        expect("MAPIDeleteMail", deleteMail(0, 0, id, 0, 0), MAPI_E_NOT_SUPPORTED);
        expect("MAPIFreeBuffer", freeBuffer(NULL), MAPI_E_NOT_SUPPORTED);
        expect("MAPIAddress", address(0, 0, "cap", 1, "To", 0, NULL, 0, 0, &count, &recip), MAPI_E_NOT_SUPPORTED);
        expect("MAPIDetails", details(0, 0, NULL, 0, 0), MAPI_E_NOT_SUPPORTED);
        expect("MAPIResolveName", resolveName(0, 0, "Ann", 0, 0, &recip), MAPI_E_NOT_SUPPORTED);
        /* Nothing was written through the pointers. */
        if (session != 77 || count != 5 || read != (lpMapiMessage)0x1 || recip != (lpMapiRecipDesc)0x1 ||
            strcmp(id, "untouched") != 0) {
            fprintf(stderr, "an export wrote through its arguments\n");
            ++failures;
        }
        /* A NULL message must return MAPI_E_FAILURE, not success. */
        expect("MAPISendMail(NULL)", sendMail(0, 0, NULL, 0, 0), MAPI_E_FAILURE);
    } else if (strcmp(argv[2], "send") == 0) {
        MapiFileDesc files[8];
        memset(files, 0, sizeof files);
        ULONG n = 0;
        /* Up to eight paths from the command line, one per MapiFileDesc. Any paths beyond eight
           are dropped. */
        for (int i = 3; i < argc && n < 8; ++i)
            files[n++].lpszPathName = argv[i];
        MapiRecipDesc recips[5];
        memset(recips, 0, sizeof recips);
        /* The five recipients cover To and Cc with SMTP: prefixes, a MAPI_ORIG entry that must not
           reach the message, a Bcc with only an address and a To with only a name. */
        recips[0].ulRecipClass = MAPI_TO;
        recips[0].lpszName = "Ann";
        recips[0].lpszAddress = "SMTP:ann@example.org";
        recips[1].ulRecipClass = MAPI_CC;
        recips[1].lpszName = "Carl";
        recips[1].lpszAddress = "SMTP:carl@example.org";
        recips[2].ulRecipClass = MAPI_ORIG;
        recips[2].lpszName = "Ignored";
        recips[2].lpszAddress = "ignored@example.org";
        recips[3].ulRecipClass = MAPI_BCC;
        recips[3].lpszName = NULL;
        recips[3].lpszAddress = "hidden@example.org";
        recips[4].ulRecipClass = MAPI_TO;
        recips[4].lpszName = "Only A Name";
        recips[4].lpszAddress = NULL;
        /* The sender is expected to come from lpOriginator, not from the MAPI_ORIG recipient. */
        MapiRecipDesc originator;
        memset(&originator, 0, sizeof originator);
        originator.lpszName = "The Sender";
        originator.lpszAddress = "SMTP:sender@example.org";
        MapiMessage m;
        memset(&m, 0, sizeof m);
        m.lpszSubject = "Report attached";
        m.lpszNoteText = "Please see the files.";
        m.lpOriginator = &originator;
        m.nRecipCount = 5;
        m.lpRecips = recips;
        m.nFileCount = n;
        /* With no files the pointer stays NULL, matching a count of zero. */
        m.lpFiles = n ? files : NULL;
        expect("MAPISendMail", sendMail(0, 0, &m, 0, 0), SUCCESS_SUCCESS);
    } else if (strcmp(argv[2], "latin1") == 0 || strcmp(argv[2], "utf8") == 0) {
        const int utf8 = strcmp(argv[2], "utf8") == 0;
        MapiMessage m;
        memset(&m, 0, sizeof m);
        /* ulReserved picks how the texts are read: MAPI_CP_UTF8 means UTF-8, zero means
           Windows-1252. Both branches spell the same subject in their own encoding. */
        m.ulReserved = utf8 ? MAPI_CP_UTF8 : 0;
        m.lpszSubject = utf8 ? "Gr\xC3\xBC\xC3\x9F" "e" : "Gr\xFC\xDF" "e";
        m.lpszNoteText = NULL; /* a missing text is the empty text */
        m.nRecipCount = 3;     /* counts without their pointers add nothing */
        m.nFileCount = 2;
        expect("MAPISendMail", sendMail(0, 0, &m, 0, 0), SUCCESS_SUCCESS);
    } else if (strcmp(argv[2], "fail") == 0) {
        MapiMessage m;
        memset(&m, 0, sizeof m);
        /* A well-formed message that must still fail, used when no editor or work directory can
           serve it. */
        m.lpszSubject = "no editor";
        expect("MAPISendMail", sendMail(0, 0, &m, 0, 0), MAPI_E_FAILURE);
    } else {
        return 2;
    }
    return failures ? 1 : 0;
}
