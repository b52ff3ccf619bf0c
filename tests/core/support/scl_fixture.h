#pragma once

#include <string_view>

namespace test {

// One IED: LLN0 with a data set published by GOOSE (a structure member and a member given by
// its data object only), MMXU1 with measured values.
inline constexpr std::string_view kSclFixture = R"(<SCL>
 <IED name="E1"><AccessPoint name="AP"><Server>
  <LDevice inst="LD0">
   <LN0 lnClass="LLN0" lnType="LLN0T" inst="">
    <DataSet name="DS1">
     <FCDA ldInst="LD0" lnClass="MMXU" doName="TotW" daName="mag" fc="MX"/>
     <FCDA ldInst="LD0" lnClass="MMXU" doName="Hz" fc="MX"/>
    </DataSet>
    <GSEControl name="GC1" datSet="DS1"/>
   </LN0>
   <LN lnClass="MMXU" inst="1" lnType="MMXUT"/>
  </LDevice>
 </Server></AccessPoint></IED>
 <DataTypeTemplates>
  <LNodeType id="LLN0T" lnClass="LLN0"><DO name="NamPlt" type="LPL"/></LNodeType>
  <LNodeType id="MMXUT" lnClass="MMXU"><DO name="TotW" type="MV"/><DO name="Hz" type="MV"/></LNodeType>
  <DOType id="MV"><DA name="mag" bType="Struct" type="AV" fc="MX"/><DA name="q" bType="Quality" fc="MX"/></DOType>
  <DOType id="LPL"><DA name="vendor" bType="VisString255" fc="DC"/></DOType>
  <DAType id="AV"><BDA name="f" bType="FLOAT32"/></DAType>
 </DataTypeTemplates>
</SCL>)";

}  // namespace test
