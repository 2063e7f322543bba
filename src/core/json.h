#pragma once

// The one JSON-like value type of the program: keeps the order of map entries as written and keeps integers
// and floating-point numbers apart, which the box files and the service's records both rely on. Its maps are
// indexed (core/json_object.h), so a large map is read and searched in linear time.
//
// Text from outside the program (the service, the keyring, files) is parsed with parseBoundedJson
// (core/json_parse.h), never with Json::parse.
#include "core/json_fwd.h"
#include "core/json_object.h"

#include <nlohmann/json.hpp>
