// Plug-ins with damaged tables, one kind of damage each (chosen when built):
//   NoTables   exports neither table
//   NullTable  its class table export returns null
//   BadName    a class name that is not ASCII text
//   Crash      its class table export returns an address that cannot be read
//   NoEnd      a method table with no end record in its first 65536 records
// Each can create nothing.
#include <cstdint>

#include "contract/exports.h"
#include "contract/tables.h"

namespace {

[[maybe_unused]] const rv::NameIdRecord kMethods[] = {{"Go", 1}, {nullptr, 0}};
[[maybe_unused]] const rv::NameIdRecord kClasses[] = {{"Broken", 1}, {nullptr, 0}};
[[maybe_unused]] const rv::NameIdRecord kBadClasses[] = {{"Fine", 1}, {"Bad\xFF", 2}, {nullptr, 0}};

#ifdef BROKEN_NoEnd
struct Endless {
    rv::NameIdRecord records[70000];
    Endless() {
        for (rv::NameIdRecord& r : records) r = {"Again", 1};
    }
} endless;
#endif

}  // namespace

RVL_EXPORT(rv::ScriptObject*, 4)(int32_t, rv::ArgumentList*) { return nullptr; }

#ifndef BROKEN_NoTables
RVL_EXPORT(const rv::NameIdRecord*, 2)() {
#if defined(BROKEN_NullTable)
    return nullptr;
#elif defined(BROKEN_BadName)
    return kBadClasses;
#elif defined(BROKEN_Crash)
    return reinterpret_cast<const rv::NameIdRecord*>(uintptr_t(16));
#else
    return kClasses;
#endif
}

RVL_EXPORT(const rv::NameIdRecord*, 3)() {
#ifdef BROKEN_NoEnd
    return endless.records;
#else
    return kMethods;
#endif
}
#endif
