#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The engineering units of BACnet (enumeration BACnetEngineeringUnits, numbers 0 to 236) and
// their grouping by physical quantity for the unit picker.
namespace core::rules::eng_units {

inline constexpr int kUnitCount = 237;

// The identifier of a unit number; "unknown" for any other number.
std::string_view Desc_Unit(int number);
// The number of an identifier (exact match), -1 when there is none.
int Unit_Number(std::string_view identifier);

struct UnitCategory {
    std::string_view name;
    std::vector<int> units;  // in number order
};
// The 23 categories in picker order; every unit is in exactly one.
std::span<const UnitCategory> Categories();

}  // namespace core::rules::eng_units
