#pragma once

// The library's objects inside a program's own nlohmann/json documents, and
// everything of model/JsonText.h besides (ToJson, FromJson, FromJsonAs):
//   nlohmann::json document = {{"home", house}};           // the format's document
//   const auto home = document.at("home").get<CHouse>();   // CJsonError unless a house
//   document.at("home").get_to(house);                     // house unchanged if refused
// The hooks write and read exactly the format, with the same refusals as the
// text readers: a tree is read as its text would be, its document's envelope
// first in ToJson's order, however deep it is. Like ToJson, they write an
// object as its run-time class: a cash office held as a CRoom& is written as a
// cash office, reads back as one, and is refused as a room.
//
// A tree read with json::parse has already lost two refusals of the text
// readers (json::parse keeps the last of repeated keys and stops at a NUL),
// so files are best read with FromJson. A program that does not use the hooks
// includes model/JsonText.h instead, and needs no nlohmann/json.
//
// The header stands alone beside the library: a program that includes it uses
// nlohmann/json 3.11 or later (CMake: house::json, which links
// nlohmann_json::nlohmann_json; pkg-config: house-json).

#include "model/CashOffice.h"
#include "model/Date.h"
#include "model/House.h"
#include "model/JsonText.h"
#include "model/Room.h"

#include <nlohmann/json.hpp>

#include "model/json/JsonTree.h"

template <> struct nlohmann::adl_serializer<CDate> : house_json::Serializer<CDate> {
};
template <> struct nlohmann::adl_serializer<CRoom> : house_json::Serializer<CRoom> {
};
template <> struct nlohmann::adl_serializer<CCashOffice> : house_json::Serializer<CCashOffice> {
};
template <> struct nlohmann::adl_serializer<CHouse> : house_json::Serializer<CHouse> {
};
