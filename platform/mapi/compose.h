// The messaging interface's composer: the phone's messaging program opens a
// new message, outside Velora, so composing is a journal line: "compose" and
// then the kind ("sms" for a text message, the message class for any class
// but plain e-mail), the account in brackets when one is named, and the
// recipients: "compose TO", "compose sms TO", "compose IPM.MMS [MMS]".
#pragma once

#include "platform/ce/types.h"

// What a new message starts with. The phone's record is 44 bytes; here it is
// typed.
struct MAILCOMPOSEMESSAGEINFO {
  DWORD cbSize;
  DWORD dwCompose;  // the caller's flags, e.g. MCMI_COMPOSE; not journalled
  LPCWSTR pszAccount;
  LPCWSTR pszMessageClass;
  LPCWSTR pszTo;
  LPCWSTR pszCc;
  LPCWSTR pszBcc;
  LPCWSTR pszSubject;
  LPCWSTR pszBody;
  DWORD cAttachments;
  LPCWSTR* ppszAttachments;
};

constexpr DWORD kMailComposeMessageInfoSize = 44;
constexpr DWORD MCMI_COMPOSE = 1;

// S_OK when the composer opened; E_INVALIDARG for a missing record,
// ERROR_WRITE_FAULT as an HRESULT when the journal cannot be written.
HRESULT MailComposeMessage(const MAILCOMPOSEMESSAGEINFO* info);
