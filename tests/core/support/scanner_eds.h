#pragma once

// An adapter's EDS file for the scanner editor's tests: identity vendor 1, device type 12,
// product 300, revision 2.1; connection 1 with the configuration assembly Assem151 (Param1 of
// two bytes, default 0x1234, then Param2 of one byte with an enumeration, default 1) and
// configuration size 5, connection 2 without configuration.
namespace test {

inline constexpr const char* kScannerEds =
    "[Device]\n"
    "  VendCode = 1;\n  ProdType = 12;\n  ProdCode = 300;\n  MajRev = 2;\n  MinRev = 1;\n"
    "[Params]\n"
    "  Param1 = 0,,,0,0xC7,2,\"Gain\",\"\",\"\",0,1000,0x1234;\n"
    "  Param2 = 0,,,0,0xC6,1,\"Mode\",\"\",\"\",0,2,1;\n"
    "  Enum2 = 0,\"Off\",1,\"On\",2,\"Auto\";\n"
    "[Assembly]\n"
    "  Assem151 = \"Config\",\"\",24,0,,,16,Param1,8,Param2;\n"
    "[Connection Manager]\n"
    "  Connection1 = 0x84010002,0x44640405,Param4,,Assem150,Param4,,Assem100,,,\n"
    "    5,Assem151,\"Owner\",\"\",\"20 04 24 97 2C 96 2C 64\";\n"
    "  Connection2 = 0x02010002,0x44640305,Param4,,Assem150,Param4,,Assem100,,,\n"
    "    ,,\"Listen\",\"\",\"20 04 24 98 2C 97 2C 65\";\n";

}  // namespace test
