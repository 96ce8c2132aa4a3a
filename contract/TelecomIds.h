#pragma once
#include <guiddef.h>

// Our component's class: {F9C835FE-F957-4745-A206-A44EE27163CB}, ProgID "KVC.TelecomX2".
inline constexpr CLSID CLSID_TelecomX2 = {0xF9C835FE, 0xF957, 0x4745, {0xA2, 0x06, 0xA4, 0x4E, 0xE2, 0x71, 0x63, 0xCB}};
