#include "mbus/decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>
#include <vector>

#include "mbus/vif_tables.h"
#include "mbus_test_util.h"

namespace {

using core::mbus::Decode_Records;
using core::mbus::DecodeOptions;
using core::mbus::TVariable_MBus;

std::vector<TVariable_MBus> decode(std::string_view hex, bool* last = nullptr,
                                   DecodeOptions options = {}) {
    std::vector<TVariable_MBus> list;
    const auto bytes = test::Hex(hex);
    const bool result = Decode_Records(list, bytes, options);
    if (last != nullptr) {
        *last = result;
    }
    return list;
}

struct RecordCase {
    const char* hex;
    const char* description;
    const char* value;
    int type_data;
    int vife_index;
};

// One record each: the quantity's description, the value text, the type index and VIFE index.
TEST(MbusDecoder, RecordMeaningAndValue) {
    const RecordCase cases[] = {
        {"04 13 0A 00 00 00", "Volume m3", "0.01", 2, 0},
        {"0C 13 78 56 34 12", "Volume m3", "12345.678", 2, 0},
        {"0A 5A 05 F1", "Flow Temperature °C", "-10.5", 12, 0},  // F nibble: negative BCD
        {"09 5A 99", "Flow Temperature °C", "9.9", 12, 0},
        {"02 5B FE FF", "Flow Temperature °C", "-2", 12, 0},
        {"05 2B 00 00 80 3F", "Power W", "1", 6, 0},
        {"06 03 01 00 00 00 00 01", "Energy Wh", "1099511627777", 0, 0},
        {"07 03 FF FF FF FF FF FF FF FF", "Energy Wh", "-1", 0, 0},
        {"0E 0B 56 34 12 00 00 00", "Energy J", "123456000", 1, 0},
        {"03 22 10 00 00", "On Time Hours", "16", 4, 0},
        {"01 75 03", "Actuality Duration Minutes", "3", 18, 0},
        {"42 6C 3F 2B", "Time Point Date (Type G)", "31/11/17", 20, 0},
        {"04 6D 1A 2F 65 11", "Time Point Date and Time (Type F)", "05/01/11 15:26", 20, 0},
        {"03 6D 1E 2D 0C", "Time Point Extended Time Point (Type J)", "12:45:30", 20, 0},
        {"06 6D 1E 2D 6C 3F 2B 00", "Time Point Extended Date and Time Point (Type I)",
         "Wednesday 31/11/17 12:45:30", 20, 0},
        {"02 FD 17 04 00", "Error Flag (Binary)", "4", 19, 18},
        {"04 FD 0C 01 00 00 00", "Model Version", "1", 19, 7},
        {"02 FD 3A 07 00", "Dimensionless / No VIF", "7", 19, 37},
        {"04 FD 76 01 00 00 00", "Reserved", "1", 19, 0},
        {"04 FB 00 08 00 00 00", "Energy MWh", "0.8", 19, 51},
        {"02 FB 1B 2C 01", "Relative Humidity %", "300", 19, 141},
        {"04 FB 0C 02 00 00 00", "Energy MCal", "0.2", 19, 139},
        {"04 FD C8 FC 01 E8 03 00 00", "Electric Units Volts - At Phase L1", "100", 19, 38},
        {"04 93 3C 01 00 00 00",
         "Volume m3 - Accumulation of abs Value Only if Negative Contributions (Backward Flow)",
         "0.001", 2, 96},
        {"04 93 7D 01 00 00 00", "Volume m3 - Multiplicative Cerrection Factor: 10^(3)", "1", 2,
         105},
        {"04 93 74 10 27 00 00", "Volume m3 - Moltiplicative Correction Factor: 10^(-2)", "0.1", 2,
         103},
        {"04 A8 A2 15 04 00 00 00", "Power W - Per Hour - No Data Available (Undefined Value)",
         "0.004", 6, 72},
        {"04 93 08 01 00 00 00", " - Reserved", "0.001", 2, 0},
        {"02 93 6A 3F 2B", "Volume m3 - Date(/Time) of Begin of First", "31/11/17", 2, 102},
        {"04 93 4F 1A 2F 65 11", "Volume m3 - Date(/Time) of End of Last Upper Limit Exceed",
         "05/01/11 15:26", 2, 99},
        {"02 93 5E 01 00", "Volume m3 - Duration 02 of Last Upper Limit Exceed", "0.001", 2, 100},
        {"01 7F 05", "Manufacturer Specific", "5", -1, 0},
        {"01 6F 05", "", "5", -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        const auto list = decode(c.hex);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].Desc_Type_Data, c.description);
        EXPECT_EQ(list[0].ValueStr, c.value);
        EXPECT_EQ(list[0].type_data, c.type_data);
        EXPECT_EQ(list[0].Type_Data_Vife, c.vife_index);
    }
}

struct AddressCase {
    const char* hex;
    std::int64_t storage;
    std::uint32_t tariff;
    std::uint16_t unit;
};

// Storage number, tariff and unit from the DIF's storage bit and the DIFE chain.
TEST(MbusDecoder, StorageTariffUnitFromDifes) {
    const AddressCase cases[] = {
        {"84 10 06 00 00 00 00", 0, 1, 0},
        {"C4 C0 40 06 00 00 00 00", 1, 0, 3},
        {"84 8F 01 13 01 00 00 00", 62, 0, 0},
        {"84 B0 10 13 01 00 00 00", 0, 7, 0},
        {"C4 BF BF BF BF BF BF BF BF BF 3F 13 00 00 00 00", (std::int64_t{1} << 41) - 1, 0xFFFFF,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        const auto list = decode(c.hex);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].storage_number, c.storage);
        EXPECT_EQ(list[0].tarif, c.tariff);
        EXPECT_EQ(list[0].device, c.unit);
    }
}

TEST(MbusDecoder, RecordFieldsAsReceived) {
    const auto list = decode("8C 10 93 3C 78 56 34 12");
    ASSERT_EQ(list.size(), 1u);
    const auto& r = list[0];
    EXPECT_EQ(r.DIF, "$8C");
    EXPECT_EQ(r.DIFE, "$10 ");
    EXPECT_EQ(r.VIFE, "$3C ");
    EXPECT_EQ(r.VIF, 0x93);
    EXPECT_EQ(r.vifvalue, 0x93);
    EXPECT_EQ(r.PrinVIFE, 0x3C);
    EXPECT_EQ(r.totdati, "78563412");
    EXPECT_EQ(r.dato_A, 0x12345678);
    EXPECT_EQ(r.nbyte, 4);
    EXPECT_EQ(r.numdife, 1);
    EXPECT_EQ(r.numvife, 1);
    EXPECT_EQ(r.DataFieldStr, "8 Digit BCD");
    EXPECT_TRUE(r.Is_BCD);
    EXPECT_EQ(r.FunctionFieldStr, "Istantaneous value");
    EXPECT_EQ(decode("14 13 00 00 00 00")[0].FunctionFieldStr, "Maximum value");
    EXPECT_EQ(decode("24 13 00 00 00 00")[0].FunctionFieldStr, "Minimum value");
    EXPECT_EQ(decode("34 13 00 00 00 00")[0].FunctionFieldStr, "Value during error state");
}

struct VariableCase {
    const char* hex;
    const char* data_field;
    const char* value;
    std::int32_t nbyte;
};

// Data bytes of a given count after a record of that kind, then a record "01 13 05".
std::string with_data(const char* head, std::size_t count) {
    std::string hex = head;
    for (std::size_t i = 0; i < count; ++i) {
        hex += " 2F";
    }
    return hex + " 01 13 05";
}

TEST(MbusDecoder, VariableLengthKinds) {
    // Each kind takes its own number of data bytes; the record after it is read where it starts.
    const VariableCase cases[] = {
        {"0D 13 02", "Variable Length - ASCII String with 2characters", "//", 2},
        {"0D 13 C2", "Variable Length - Positive BCD Number with 4 digits", nullptr, 2},
        {"0D 13 D2", "Variable Length - Negative BCD Number with 4 digits", nullptr, 2},
        {"0D 13 E2", "Variable Length - Binary Number with 2 Bytes", "0", 2},
        // F0 to F4 are binary numbers of 16 to 32 bytes, F5 of 48 and F6 of 64.
        {"0D 13 F0", "Variable Length - Binary Number with 16 Bytes", "0", 16},
        {"0D 13 F2", "Variable Length - Binary Number with 24 Bytes", "0", 24},
        {"0D 13 F4", "Variable Length - Binary Number with 32 Bytes", "0", 32},
        {"0D 13 F5", "Variable Length - Binary Number with 48 Bytes", "0", 48},
        {"0D 13 F6", "Variable Length - Binary Number with 64 Bytes", "0", 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        const auto list = decode(with_data(c.hex, static_cast<std::size_t>(c.nbyte)));
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].DataFieldStr, c.data_field);
        if (c.value != nullptr) {
            EXPECT_EQ(list[0].ValueStr, c.value);
        }
        EXPECT_EQ(list[0].nbyte, c.nbyte);
        EXPECT_FALSE(list[0].Is_BCD);
        EXPECT_EQ(list[1].Desc_Type_Data, "Volume m3");
        EXPECT_EQ(list[1].ValueStr, "0.005");
    }
    EXPECT_EQ(decode("0D 13 C2 34 12")[0].ValueStr, "1.234");
    EXPECT_EQ(decode("0D 13 D2 34 12")[0].ValueStr, "-1.234");
    // F7 to FF have no defined length: nothing from there on is taken for a record.
    for (const char* reserved : {"F7", "FA", "FB", "FF"}) {
        SCOPED_TRACE(reserved);
        bool last = false;
        const auto list =
            decode(std::string("01 13 01 0D 13 ") + reserved + " 01 13 05 01 13 06", &last);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].ValueStr, "0.001");
        EXPECT_TRUE(last);
    }
}

struct TextCase {
    const char* hex;
    const char* value;
};

// Text data is sent last character first, whatever the VIF: fabrication numbers, model names,
// and the data of a plain-text VIF alike.
TEST(MbusDecoder, TextDataReadsLastCharacterFirst) {
    const TextCase cases[] = {
        {"0D 78 05 34 33 32 31 47", "G1234"},
        {"0D FD 0B 06 35 33 32 44 56 52", "RVD235"},
        {"0D 13 03 43 42 41", "ABC"},
        {"0D 7C 01 4C 04 39 30 41 4C", "LA09"},
        {"0D 78 00", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        const auto list = decode(c.hex);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].ValueStr, c.value);
    }
}

// Bit 7 of a type F time's minute byte says that the meter's clock is not valid.
TEST(MbusDecoder, TypeFTimeMarkedInvalid) {
    const TextCase cases[] = {
        {"04 6D A1 15 E9 17", "09/07/15 21:33 (invalid)"},
        {"04 6D 21 15 E9 17", "09/07/15 21:33"},
        {"04 93 6A A1 15 E9 17", "09/07/15 21:33 (invalid)"},  // a date VIFE, type F
        {"02 6C E9 17", "09/07/15"},                           // type G has no such bit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        const auto list = decode(c.hex);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].ValueStr, c.value);
    }
    // The mark in the user's language.
    DecodeOptions german;
    german.invalid_text = "ungültig";
    EXPECT_EQ(decode("04 6D A1 15 E9 17", nullptr, german)[0].ValueStr,
              "09/07/15 21:33 (ungültig)");
}

// BCD digits A to F (but the sign F on top) are an error state's placeholders, not a number:
// the digits are shown as sent, most significant first, and marked.
TEST(MbusDecoder, NonDecimalBcdIsInvalid) {
    const TextCase cases[] = {
        {"0C 2B BD EB DD DD", "DDDDEBBD (invalid)"},
        {"0B 3B BD EB DD", "DDEBBD (invalid)"},
        {"0A 13 F1 05", "05F1 (invalid)"},  // F away from the sign's place
        {"0A 13 0A 00", "000A (invalid)"},
        {"0D 13 C2 3A 12", "123A (invalid)"},
        {"0E 13 00 00 00 00 00 E0", "E00000000000 (invalid)"},
        {"0A 5A 05 F1", "-10.5"},  // the sign
        {"0C 13 78 56 34 12", "12345.678"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        const auto list = decode(c.hex);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].ValueStr, c.value);
    }
}

struct ManufacturerVifeCase {
    const char* hex;
    const char* description;
    const char* value;
    int vife_index;
};

// After a manufacturer-specific VIF or a VIFE 7F the VIFEs are the manufacturer's codes: named
// as such, without standard texts or scaling; the VIFE index stays as it was.
TEST(MbusDecoder, ManufacturerVifesAreNamedSo) {
    const ManufacturerVifeCase cases[] = {
        {"01 FF E1 FF 01 0D", "Manufacturer Specific - Manufacturer Specific VIFEs $E1 $FF $01",
         "13", 101},
        {"04 AB FF 01 0E 00 00 00",
         "Power W - Next VIFEs and Data of This Block Are Manufacturer Specific - Manufacturer "
         "Specific VIFEs $01",
         "14", 107},
        {"04 93 FF 74 10 27 00 00",
         "Volume m3 - Next VIFEs and Data of This Block Are Manufacturer Specific - Manufacturer "
         "Specific VIFEs $74",
         "10", 107},
        {"01 7F 05", "Manufacturer Specific", "5", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        const auto list = decode(c.hex);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].Desc_Type_Data, c.description);
        EXPECT_EQ(list[0].ValueStr, c.value);
        EXPECT_EQ(list[0].Type_Data_Vife, c.vife_index);
    }
}

TEST(MbusDecoder, PlainTextVifIsReadInReverse) {
    // The unit "kWh" is sent as h W k, and a text value last character first as well.
    auto list = decode("0D 7C 03 68 57 6B 02 41 42");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].VIF_ASCII, "kWh");
    EXPECT_EQ(list[0].type_data, 21);
    EXPECT_EQ(list[0].casovif, core::mbus::kVifPlainText);
    EXPECT_EQ(list[0].vifvalue, -1);
    EXPECT_EQ(list[0].ValueStr, "BA");
    // With its extension bit set the VIFEs follow the text; a number stays a number.
    list = decode("02 FC 03 48 52 25 74 22 15");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].VIF_ASCII, "%RH");
    EXPECT_EQ(list[0].VIFE, "$74 ");
    EXPECT_EQ(list[0].ValueStr, "54.1");
}

struct FixedCase {
    std::uint8_t status;
    const char* units;
    const char* counters;
    const char* description[2];
    const char* value[2];
    std::int64_t storage[2];
};

// The counters of a fixed data structure read as the same quantities of variable records: BCD
// or binary by status bit 7, stored at a fixed date by bit 6; counter 2's unit 3E repeats
// counter 1's as an earlier value.
TEST(MbusDecoder, FixedDataStructureCounters) {
    const FixedCase cases[] = {
        {0x00,
         "05 69",
         "31 65 00 00 69 00 00 00",
         {"Energy Wh", "Volume m3"},
         {"6531000", "0.069"},
         {0, 0}},
        {0x80,
         "2C 35",
         "10 27 00 00 0A 00 00 00",
         {"Volume m3", "Volume Flow m3/h"},
         {"10000", "10"},
         {0, 0}},
        {0x40,
         "E9 7E",
         "01 00 00 00 35 01 00 00",
         {"Volume m3", "Volume m3"},
         {"0.001", "0.135"},
         {1, 1}},
        {0x00,
         "17 3F",
         "12 34 56 78 AB 00 00 00",
         {"Power W", ""},
         {"78563412000", "000000AB (invalid)"},
         {0, 0}},
        {0x00,
         "39 13",
         "05 00 00 00 01 00 00 00",
         {"Units for H.C.A.", "Energy J"},
         {"5", "100000000000"},
         {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counters);
        const auto units = test::Hex(c.units);
        const auto counters = test::Hex(c.counters);
        std::vector<TVariable_MBus> list;
        core::mbus::Decode_Fixed_Counters(list, c.status,
                                          std::span<const std::uint8_t, 2>(units.data(), 2),
                                          std::span<const std::uint8_t, 8>(counters.data(), 8));
        ASSERT_EQ(list.size(), 2u);
        for (std::size_t n = 0; n < 2; ++n) {
            EXPECT_EQ(list[n].Desc_Type_Data, c.description[n]);
            EXPECT_EQ(list[n].ValueStr, c.value[n]);
            EXPECT_EQ(list[n].storage_number, c.storage[n]);
            EXPECT_EQ(list[n].Is_BCD, (c.status & 0x80) == 0);
            EXPECT_EQ(list[n].nbyte, 4);
            EXPECT_TRUE(list[n].DIF.empty());  // no data record was received
        }
    }
    EXPECT_EQ(core::mbus::Fixed_Medium(std::array<std::uint8_t, 2>{0x05, 0x69}), 4);
    EXPECT_EQ(core::mbus::Fixed_Medium(std::array<std::uint8_t, 2>{0xE9, 0x7E}), 7);
}

TEST(MbusDecoder, SpecialDifs) {
    bool last = false;
    // Idle fillers between records are skipped; 1F ends the area and asks for more.
    auto list = decode("2F 01 13 01 2F 1F 01 13 02", &last);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_FALSE(last);
    list = decode("01 13 01 0F 01 13 02", &last);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_TRUE(last);
    list = decode("01 13 01 3F 01 13 02", &last);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_TRUE(last);
    list = decode("8F 01 13 01", &last);  // 8F and above are skipped
    EXPECT_EQ(list.size(), 1u);
    list = decode("01 13 01 08 13 01 13 02");  // selection for readout ends
    EXPECT_EQ(list.size(), 1u);
    list = decode("01 13 01 01 7E 02 01 13 02");  // any VIF ends
    EXPECT_EQ(list.size(), 1u);
    // A wireless telegram keeps its fillers as records that are not real.
    list = decode("2F 2F 01 13 01", nullptr, {.wireless = true});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_FALSE(list[0].Real_Wireless_Var);
    EXPECT_FALSE(list[1].Real_Wireless_Var);
    EXPECT_TRUE(list[2].Real_Wireless_Var);
}

TEST(MbusDecoder, MoreThanTenExtensionsEndTheDecoding) {
    bool last = false;
    auto list = decode("01 13 01 84 80 80 80 80 80 80 80 80 80 80 00 13 00 00 00 00", &last);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_TRUE(last);
    list = decode("01 13 01 01 93 80 80 80 80 80 80 80 80 80 80 00 05");
    EXPECT_EQ(list.size(), 1u);
    list = decode("01 93 80 80 80 80 80 80 80 80 80 00 05");  // exactly ten
    EXPECT_EQ(list.size(), 1u);
}

// Every prefix of a record area decodes to a prefix of its records: a record cut short ends the
// decoding and nothing is read past the given bytes.
TEST(MbusDecoder, CutShortRecordsEndTheDecoding) {
    const auto full_bytes = test::Hex(
        "0C 13 78 56 34 12 C4 C0 40 06 01 00 00 00 0D 7C 03 68 57 6B 02 41 42 02 FC 03 48 52 25 74 "
        "22 15 0D 13 C3 01 02 03 04 FD C8 FC 01 E8 03 00 00 06 6D 1E 2D 6C 3F 2B 00 0D 13 05 41 42 "
        "43 44 45");
    std::vector<TVariable_MBus> full;
    Decode_Records(full, full_bytes);
    ASSERT_EQ(full.size(), 8u);
    for (std::size_t n = 0; n <= full_bytes.size(); ++n) {
        // A copy of exactly n bytes lets the address sanitizer see any read past the end.
        const std::vector<std::uint8_t> cut(full_bytes.begin(),
                                            full_bytes.begin() + static_cast<long>(n));
        std::vector<TVariable_MBus> part;
        EXPECT_TRUE(Decode_Records(part, cut));
        ASSERT_LE(part.size(), full.size());
        for (std::size_t i = 0; i < part.size(); ++i) {
            EXPECT_EQ(part[i], full[i]) << "cut at " << n;
        }
    }
    // A length byte beyond the data ends the decoding the same way.
    EXPECT_EQ(decode("01 13 01 0D 13 20 41").size(), 1u);
    EXPECT_EQ(decode("01 13 01 01 7C 40 41").size(), 1u);
}

TEST(MbusDecoder, MediumAndManufacturerTexts) {
    EXPECT_EQ(core::mbus::Manufacturer_Letters(0x4024), "PAD");
    EXPECT_EQ(core::mbus::Manufacturer_Letters(0x2C2D), "KAM");
    EXPECT_EQ(core::mbus::Manufacturer_Letters(0x0000), "???");
    EXPECT_EQ(core::mbus::Manufacturer_Letters(0x8C2D), "?AM");
    EXPECT_EQ(core::mbus::Medium_Text(0x07), "Water");
    EXPECT_EQ(core::mbus::Medium_Text(0x0C), "Heat (inlet) ");
    EXPECT_EQ(core::mbus::Medium_Text(0x16), "Cold Water");
    EXPECT_EQ(core::mbus::Medium_Text(0x19), "A/D Converter");
    EXPECT_EQ(core::mbus::Medium_Text(0x10), "Other");
    EXPECT_EQ(core::mbus::Medium_Text(0x37), "Other");
}

TEST(MbusDecoder, ValueTexts) {
    using core::mbus::Format_Value;
    EXPECT_EQ(Format_Value(0), "0");
    EXPECT_EQ(Format_Value(12345.678), "12345.678");
    EXPECT_EQ(Format_Value(-10.5, ','), "-10,5");
    EXPECT_EQ(Format_Value(0.1 + 0.2), "0.3");
    EXPECT_EQ(Format_Value(123456789012345.0), "123456789012345");
    EXPECT_EQ(Format_Value(1e20), "1E20");
    EXPECT_EQ(Format_Value(1.5e-7), "1.5E-7");
    EXPECT_EQ(Format_Value(0.00001), "0.00001");
}

}  // namespace
