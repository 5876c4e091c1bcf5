#pragma once

#include <QString>

namespace gavelry {

// The run-time error codes the program relies on. Engine failures are mapped
// into the 3000 range so that they never collide with the codes reportError
// keeps silent (SQLite's own 13, for one, means "disk full").
namespace ErrorCode {
constexpr int Overflow = 6;
constexpr int TypeMismatch = 13;
constexpr int FileNotFound = 53;
constexpr int PathFileAccess = 75;
constexpr int PathNotFound = 76;
constexpr int InvalidUseOfNull = 94;
constexpr int InvalidPropertyValue = 380;
constexpr int DataConversion = 524;

constexpr int EngineGeneric = 3000;
constexpr int NoCurrentRecord = 3021;
constexpr int DuplicateKey = 3022;
constexpr int DatabaseFileNotFound = 3024;
constexpr int NotUpdatable = 3027;
constexpr int DiskIo = 3043;
constexpr int DatabaseDamaged = 3049;
constexpr int CannotOpenFile = 3051;
constexpr int SyntaxError = 3075;
constexpr int TableNotFound = 3078;
constexpr int FieldTooLong = 3163;
constexpr int RecordDeleted = 3167;
constexpr int FileInUse = 3218;
constexpr int Locked = 3260;
constexpr int ItemNotFound = 3265;
constexpr int ValidationRule = 3317;
constexpr int NotADatabase = 3343;
} // namespace ErrorCode

// A run-time error: a numeric code and a description. Thrown by value,
// caught by the two error traps (ErrorTrap.h).
struct RuntimeError
{
    int code = 0;
    QString description;
};

[[noreturn]] void raise(int code, const QString &description);

// The standard descriptions of the program's own (non-engine) codes.
QString standardDescription(int code);
[[noreturn]] void raise(int code);

// 524, naming the field (or box) whose value does not convert; and that
// field back from such an error (empty when it names none).
[[noreturn]] void raiseConversionFailed(const QString &field);
QString conversionFailedField(const RuntimeError &error);

// 75, naming the file and what went wrong with it.
[[noreturn]] void raiseFileAccess(const QString &path, const QString &reason);

} // namespace gavelry
