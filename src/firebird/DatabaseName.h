#pragma once

#include <QString>
#include <QtGlobal>

// Rules for connection names: a plain path (embedded engine) or "address:path" (server).
namespace DatabaseName {

// When `text` begins with a dotted IPv4 address (first character a digit, four decimal
// numbers of at most three digits separated by dots, each at most 255, the first three
// not all 0) answers the address packed as a·2^24 + b·2^16 + c·2^8 + d, else 0.
quint32 ipv4Prefix(const QString& text);

// The name formed from the program INI's DATABASE value: used as it stands when it begins
// with an IPv4 address, otherwise `serverPrefix` + value.
QString fromConfiguredValue(const QString& value, const QString& serverPrefix);

// The name without a leading server address: when it begins with an IPv4 address and its
// first colon is at the 8th character or later, everything up to and including that colon
// is dropped.
QString withoutServerAddress(const QString& name);

// The server part of a connection name ("127.0.0.1", "dbhost", "dbhost/3051"): the text
// before the first colon when the name is "host:path". Empty for a plain path, also one
// with a drive letter ("D:\\data\\x.fdb") or a colon further on ("/data/a:b.fdb").
QString serverHost(const QString& name);

// "127.0.0.1:" unless the client library lies in the program's directory (embedded engine).
QString serverPrefixFor(const QString& programDir);

} // namespace DatabaseName
