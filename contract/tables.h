// Class and method tables published by plug-ins (exports 2 and 3). Arrays in
// the plug-in's static storage, ended by the record {nullptr, 0}. Several names
// may carry one id: they are aliases of one method.
#pragma once

#include <cstdint>

namespace rv {

struct NameIdRecord {
    const char* name;  // the name a script uses, ASCII, case as written
    int32_t id;        // class id for CreateObject, or method id for CallMethod
};

using ClassRecord = NameIdRecord;
using MethodRecord = NameIdRecord;

}  // namespace rv
