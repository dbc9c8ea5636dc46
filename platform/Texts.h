#pragma once
// The program's texts: the language texts (40100-40484, 50002-50203) and the
// string table (all other ids), loaded from res/.
#include <QByteArray>
#include <QString>

#include <map>

// The language text or string of that id; an empty string when unknown. In
// token mode every id gives "<id>" so that tests can assert ids, not words.
QString GetLangString(int id);
QString LoadString(int id);
void SetTextTokenMode(bool on);
bool IsLanguageTextId(int id);

// The text file format of res/lang.txt and res/strings.txt: one
// "<id><TAB><text>" a line, UTF-8, with the escapes \t \n \r and \\ in the text;
// empty lines and lines starting with '#' are skipped. Parsing stops at the
// first malformed line and reports it in error (1-based line number and why).
using TextTable = std::map<int, QString>;
bool ParseTextTable(const QByteArray& data, TextTable* out, QString* error = nullptr);
QByteArray FormatTextTable(const TextTable& table);
// The compiled-in tables, as loaded (for checks over every id).
const TextTable& LanguageTextTable();
const TextTable& StringTable();
