/*
 * Tests for the SCL reader, which parses an IEC 61850 configuration from a buffer or a file into a
 * TIEC_Device tree of logical devices, logical nodes, data objects and data attributes. Nodes are
 * expanded through the DataTypeTemplates section by their lnType and type ids, and each attribute
 * gets a full dotted reference. Data set members are then resolved to pointers into that tree, and
 * GOOSE control blocks name their data sets. The tests also cover the depth-first Find helpers,
 * inputs lacking a structural piece, parse errors with line numbers, cyclic or overly deep
 * templates, and public sample files when they are present.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "readers/scl_reader.h"
#include "support/temp_dir.h"

namespace {

using namespace core::readers;

// One IED with two logical devices. LD1 is declared after the data set that refers to it.
constexpr const char* kScl = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- leading comment -->
<SCL xmlns="http://www.iec.ch/61850/2003/SCL">
  <IED name="E1">
    <AccessPoint name="AP1">
      <Server>
        <Authentication/>
        <!-- comment between logical devices -->
        <LDevice inst="LD0">
          <LN0 lnClass="LLN0" lnType="LLN0_T" inst="">
            <DataSet name="DS1">
              <FCDA ldInst="LD0" lnClass="MMXU" doName="TotW" daName="mag" fc="MX"/>
              <FCDA ldInst="LD0" lnClass="MMXU" doName="TotW"/>
              <FCDA ldInst="NOPE" lnClass="MMXU" doName="TotW" daName="mag"/>
              <FCDA ldInst="LD0" lnClass="MMXU" doName="TotW" daName="mag.f"/>
              <FCDA ldInst="LD0" lnClass="MMXU" doName="TotW.mag" daName="f"/>
              <FCDA ldInst="LD0" lnClass="MMXU" doName="TotW" daName="nothing"/>
              <FCDA ldInst="LD0" lnClass="MMXU" doName="phsA" daName="f"/>
              <FCDA ldInst="LD0" lnClass="GGIO" doName="Ind" daName="stVal" prefix="x" lnInst="2"/>
              <FCDA ldInst="LD1" lnClass="GGIO" doName="Ind" daName="q"/>
            </DataSet>
            <DataSet name="DS2"/>
            <DataSet name="DS1"/>
            <GSEControl name="gcbNone" datSet="DSX"/>
            <GSEControl datSet="DS2"/>
            <GSEControl name="gcb1" datSet="DS1"/>
          </LN0>
          <LN prefix="M" lnClass="MMXU" lnType="MMXU_T" inst="1"/>
          <LN lnClass="GGIO" lnType="GGIO_T" inst="1"/>
          <LN lnClass="GGIO" lnType="GGIO_T" inst="2"/>
          <LN lnClass="XCBR" lnType="NO_SUCH_T" inst="1">
            <DataSet name="Kept"/>
          </LN>
          <LN lnClass="XSWI" inst="1">
            <DataSet name="Dropped"/>
            <GSEControl name="g" datSet="Dropped"/>
          </LN>
        </LDevice>
        <Other/>
        <LDevice inst="LD1">
          <LN0 lnClass="LLN0" lnType="LLN0_T"/>
          <LN lnClass="GGIO" lnType="GGIO_T" inst="7"/>
        </LDevice>
      </Server>
    </AccessPoint>
    <AccessPoint name="AP2"><Server><LDevice inst="Ignored"/></Server></AccessPoint>
  </IED>
  <IED name="E2"/>
  <DataTypeTemplates>
    <LNodeType id="LLN0_T" lnClass="LLN0">
      <DO name="Beh" type="INS_T"/>
    </LNodeType>
    <LNodeType id="MMXU_T" lnClass="MMXU">
      <DO name="TotW" type="MV_T"/>
      <DO name="A" type="WYE_T"/>
    </LNodeType>
    <LNodeType id="GGIO_T" lnClass="GGIO">
      <DO name="Ind" type="SPS_T"/>
    </LNodeType>
    <DOType id="INS_T" cdc="INS">
      <DA name="stVal" bType="Enum" type="Unit_T" fc="ST"/>
    </DOType>
    <DOType id="MV_T" cdc="MV">
      <DA name="mag" bType="Struct" type="AV_T" fc="MX"/>
      <DA name="q" bType="Quality" fc="MX"/>
      <DA name="units" bType="Struct" type="Unit_T" fc="CF"/>
      <Private/>
    </DOType>
    <DOType id="WYE_T" cdc="WYE">
      <SDO name="phsA" type="CMV_T"/>
    </DOType>
    <DOType id="CMV_T" cdc="CMV">
      <DA name="cVal" bType="Struct" type="Vec_T" fc="MX"/>
    </DOType>
    <DOType id="SPS_T" cdc="SPS">
      <DA name="stVal" bType="BOOLEAN" fc="ST"/>
      <DA name="q" bType="Quality" fc="ST"/>
    </DOType>
    <DAType id="AV_T">
      <BDA name="f" bType="FLOAT32"/>
      <BDA name="i" bType="INT32" fc="XX"/>
    </DAType>
    <DAType id="Vec_T">
      <BDA name="mag" bType="Struct" type="AV_T"/>
    </DAType>
    <DAType id="Unit_T">
      <BDA name="SIUnit" bType="Enum" type="SIUnitKind"/>
      <BDA name="multiplier" bType="Enum" type="MultiplierKind"/>
      <BDA name="extra" bType="INT8U"/>
    </DAType>
  </DataTypeTemplates>
</SCL>
)";

// Collects the references of one level of child attributes in order, so a whole level can be
// compared at once.
std::vector<std::string> references(const std::vector<std::unique_ptr<TIEC_DA>>& list) {
    std::vector<std::string> refs;
    for (const auto& da : list) {
        refs.push_back(da->fReference);
    }
    return refs;
}

TEST(SclReader, BuildsTheModelThroughTheTemplates) {
    TIEC_Device device;
    // A falsy result means success; on failure it carries a line and a reason. The stored file
    // name drops the directory part.
    ASSERT_FALSE(Read_IEC_Device_Buffer(device, kScl, "/some/folder/station.icd"));
    EXPECT_EQ(device.fName, "E1");
    EXPECT_EQ(device.fFileName, "station.icd");
    // The LDevice under AP2 and the empty IED E2 are not part of the model.
    ASSERT_EQ(device.List_LDevice.size(), 2U);
    const TIEC_LDevice& ld0 = *device.List_LDevice[0];
    EXPECT_EQ(ld0.fName, "LD0");
    // One LN0 plus five LN elements.
    ASSERT_EQ(ld0.List_LN.size(), 6U);

    const TIEC_LN& mmxu = *ld0.List_LN[1];
    EXPECT_EQ(mmxu.fPrefix, "M");
    EXPECT_EQ(mmxu.flnClass, "MMXU");
    EXPECT_EQ(mmxu.flnType, "MMXU_T");
    EXPECT_EQ(mmxu.fInst, "1");
    ASSERT_EQ(mmxu.List_DO.size(), 2U);
    const TIEC_DO& totw = *mmxu.List_DO[0];
    EXPECT_EQ(totw.fName, "TotW");
    ASSERT_EQ(totw.List_DA.size(), 3U);  // the Private element is no attribute

    const TIEC_DA& mag = *totw.List_DA[0];
    // A reference is the IED name and the LD instance, a slash, the node's prefix, class and
    // instance, then the data object and attribute names joined by dots: E1 + LD0 + / + M + MMXU +
    // 1 + .TotW.mag.
    EXPECT_EQ(mag.fReference, "E1LD0/MMMXU1.TotW.mag");
    EXPECT_EQ(mag.fFC, "MX");
    EXPECT_EQ(mag.fbType, "Struct");
    // A Struct attribute whose type is AV_T expands into one nested attribute per BDA of that
    // DAType.
    EXPECT_EQ(references(mag.List_DA),
              (std::vector<std::string>{"E1LD0/MMMXU1.TotW.mag.f", "E1LD0/MMMXU1.TotW.mag.i"}));
    EXPECT_EQ(mag.List_DA[0]->fFC, "MX");  // inherited
    EXPECT_EQ(mag.List_DA[1]->fFC, "XX");  // its own

    // A Struct of three BDA: three nested attributes, the Enum ones not expanded.
    const TIEC_DA& units = *totw.List_DA[2];
    EXPECT_EQ(references(units.List_DA),
              (std::vector<std::string>{"E1LD0/MMMXU1.TotW.units.SIUnit",
                                        "E1LD0/MMMXU1.TotW.units.multiplier",
                                        "E1LD0/MMMXU1.TotW.units.extra"}));
    EXPECT_TRUE(units.List_DA[0]->List_DA.empty());
    // An Enum attribute is never expanded, even when a DAType carries its type's id.
    const TIEC_DA& beh = *ld0.List_LN[0]->List_DO[0]->List_DA[0];
    EXPECT_EQ(beh.fbType, "Enum");
    EXPECT_TRUE(beh.List_DA.empty());

    // Nested data objects and nested structures.
    const TIEC_DO& phs_a = *mmxu.List_DO[1]->List_DO[0];
    EXPECT_EQ(phs_a.fName, "phsA");
    // phsA is an SDO under A, so it is a nested data object. Its cVal expands Vec_T, whose mag
    // expands AV_T, which gives i as the second leaf.
    EXPECT_EQ(phs_a.List_DA[0]->List_DA[0]->List_DA[1]->fReference,
              "E1LD0/MMMXU1.A.phsA.cVal.mag.i");

    // A node without template keeps its data sets; one without lnType has none.
    EXPECT_TRUE(ld0.List_LN[4]->List_DO.empty());
    ASSERT_EQ(ld0.List_LN[4]->List_DataSet.size(), 1U);
    // Data set references hold the IED, LD, node class and set name, here without the node's
    // instance number.
    EXPECT_EQ(ld0.List_LN[4]->List_DataSet[0]->fReference, "E1LD0/XCBR.Kept");
    EXPECT_TRUE(ld0.List_LN[5]->List_DataSet.empty());
}

std::vector<std::string> members(const TIEC_DataSet& ds) {
    std::vector<std::string> refs;
    // A data set's List_DA holds plain pointers into the model, not owned attributes.
    for (const TIEC_DA* da : ds.List_DA) {
        refs.push_back(da->fReference);
    }
    return refs;
}

TEST(SclReader, ResolvesDataSetMembersAndGooseNames) {
    TIEC_Device device;
    ASSERT_FALSE(Read_IEC_Device_Buffer(device, kScl, "station.icd"));
    const TIEC_LN& lln0 = *device.List_LDevice[0]->List_LN[0];
    // Both data sets named DS1 and the empty DS2 are kept in document order.
    ASSERT_EQ(lln0.List_DataSet.size(), 3U);
    // The first FCDA gives TotW.mag, and the second, with no daName, takes TotW's first leaf,
    // mag.f. The NOPE, dotted and "nothing" members drop out. phsA with daName f is found
    // depth-first as A.phsA.cVal.mag.f. The node's prefix M is not needed to find MMXU1.
    const TIEC_DataSet& ds1 = *lln0.List_DataSet[0];
    EXPECT_EQ(ds1.fName, "DS1");
    EXPECT_EQ(ds1.fReference, "E1LD0/LLN0.DS1");
    // Unknown device, dotted names and missing attributes are skipped; GGIO resolves to the
    // first node of its class whatever the member's lnInst; LD1 is found although it follows.
    EXPECT_EQ(members(ds1),
              (std::vector<std::string>{"E1LD0/MMMXU1.TotW.mag", "E1LD0/MMMXU1.TotW.mag.f",
                                        "E1LD0/MMMXU1.A.phsA.cVal.mag.f", "E1LD0/GGIO1.Ind.stVal",
                                        "E1LD1/GGIO7.Ind.q"}));
    // The member is the model's own attribute, not a copy.
    EXPECT_EQ(ds1.List_DA[0], device.List_LDevice[0]->List_LN[1]->List_DO[0]->List_DA[0].get());

    // Only the first data set of the name gets the GOOSE name; unknown or unnamed controls
    // change nothing.
    EXPECT_EQ(ds1.fGooseName, "gcb1");
    // DS2's control has no name attribute, so it sets nothing.
    EXPECT_EQ(lln0.List_DataSet[1]->fGooseName, "");
    EXPECT_EQ(lln0.List_DataSet[2]->fGooseName, "");
}

TEST(SclReader, FindsDepthFirst) {
    TIEC_LN ln;
    const auto make_do = [](const std::string& name) {
        auto d = std::make_unique<TIEC_DO>();
        d->fName = name;
        return d;
    };
    const auto make_da = [](const std::string& name) {
        auto da = std::make_unique<TIEC_DA>();
        da->fName = name;
        da->fReference = "ref." + name;
        return da;
    };
    ln.List_DO.push_back(make_do("A"));
    ln.List_DO[0]->List_DO.push_back(make_do("X"));
    ln.List_DO[0]->List_DO[0]->List_DO.push_back(make_do("Y"));
    ln.List_DO.push_back(make_do("Y"));
    // The search is depth-first in document order, so the Y nested two levels under A is reached
    // before the top-level Y.
    EXPECT_EQ(Find_DO(ln, "Y"), ln.List_DO[0]->List_DO[0]->List_DO[0].get());
    EXPECT_EQ(Find_DO(ln, "A"), ln.List_DO[0].get());
    // An absent name gives nullptr.
    EXPECT_EQ(Find_DO(ln, "Z"), nullptr);

    TIEC_DO& d = *ln.List_DO[1];
    d.List_DA.push_back(make_da("s"));
    d.List_DA[0]->List_DA.push_back(make_da("t"));
    d.List_DA[0]->List_DA[0]->List_DA.push_back(make_da("v"));
    d.List_DA[0]->List_DA.push_back(make_da("u"));
    d.List_DA.push_back(make_da("v"));
    EXPECT_EQ(Find_DA(d, "v"), d.List_DA[0]->List_DA[0]->List_DA[0].get());
    EXPECT_EQ(Find_DA(*d.List_DA[0], "u"), d.List_DA[0]->List_DA[1].get());
    // Find_First_DA follows the first child at every level down to a leaf: s, then t, then v.
    EXPECT_EQ(Find_First_DA(d)->fName, "v");
    // A leaf has no attribute below it, so the result is nullptr rather than the leaf itself.
    EXPECT_EQ(Find_First_DA(*d.List_DA[1]), nullptr);
    EXPECT_EQ(Find_First_DA(*ln.List_DO[0]), nullptr);  // nested objects are not attributes
}

TEST(SclReader, StructuralGapsGiveAnEmptyDevice) {
    const char* cases[] = {
        "<SCL><IED name=\"E1\"/></SCL>",                                // no templates
        "<SCL><DataTypeTemplates/></SCL>",                              // no IED
        "<Other><IED name=\"E1\"/><DataTypeTemplates/></Other>",        // no SCL
        "<!-- c --><SCL><IED name=\"E1\"/><DataTypeTemplates/></SCL>",  // no access point
    };
    for (const char* xml : cases) {
        SCOPED_TRACE(xml);
        TIEC_Device device;
        // None of these inputs is an error; each simply yields no logical devices.
        EXPECT_FALSE(Read_IEC_Device_Buffer(device, xml, "f.scd"));
        EXPECT_TRUE(device.List_LDevice.empty());
    }
    TIEC_Device device;
    Read_IEC_Device_Buffer(device, cases[0], "f.scd");
    // Without templates, even the IED name is not stored.
    EXPECT_EQ(device.fName, "");
}

// Builds one Struct attribute whose types chain T0, T1 and so on; the last BDA names an id with no
// DAType, so expansion ends there. For example, length 3 declares T0 to T2, and T2's BDA refers to
// the undeclared T3.
std::string chain_of_types(int length) {
    std::string xml =
        "<SCL><IED name=\"E\"><AccessPoint><Server><LDevice inst=\"L\">"
        "<LN0 lnClass=\"LLN0\" lnType=\"LN\"/></LDevice></Server></AccessPoint></IED>"
        "<DataTypeTemplates><LNodeType id=\"LN\"><DO name=\"D\" type=\"DO\"/></LNodeType>"
        "<DOType id=\"DO\"><DA name=\"a\" bType=\"Struct\" type=\"T0\"/></DOType>";
    for (int i = 0; i < length; ++i) {
        xml += "<DAType id=\"T" + std::to_string(i) +
               "\"><BDA name=\"b\" bType=\"Struct\" type=\"T" + std::to_string(i + 1) +
               "\"/></DAType>";
    }
    return xml + "</DataTypeTemplates></SCL>";
}

TEST(SclReader, ReportsMalformedFilesAndRunawayTemplates) {
    TIEC_Device device;
    auto error = Read_IEC_Device_Buffer(device, "<SCL>\n  <IED name=\"a\">\n</SCL>\n", "bad.scd");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->line, 3);
    EXPECT_FALSE(error->reason.empty());

    const std::string cycles[] = {
        // A data object type that contains itself through a nested data object.
        "<SCL><IED name=\"E\"><AccessPoint><Server><LDevice inst=\"L\">"
        "<LN0 lnClass=\"LLN0\" lnType=\"LN\"/></LDevice></Server></AccessPoint></IED>"
        "<DataTypeTemplates><LNodeType id=\"LN\"><DO name=\"D\" type=\"A\"/></LNodeType>"
        "<DOType id=\"A\"><SDO name=\"s\" type=\"B\"/></DOType>"
        "<DOType id=\"B\"><SDO name=\"s\" type=\"A\"/></DOType></DataTypeTemplates></SCL>",
        // Attribute types that refer to each other.
        "<SCL><IED name=\"E\"><AccessPoint><Server><LDevice inst=\"L\">"
        "<LN0 lnClass=\"LLN0\" lnType=\"LN\"/></LDevice></Server></AccessPoint></IED>"
        "<DataTypeTemplates><LNodeType id=\"LN\"><DO name=\"D\" type=\"DO\"/></LNodeType>"
        "<DOType id=\"DO\"><DA name=\"a\" bType=\"Struct\" type=\"X\"/></DOType>"
        "<DAType id=\"X\"><BDA name=\"b\" bType=\"Struct\" type=\"X\"/></DAType>"
        "</DataTypeTemplates></SCL>",
        chain_of_types(100),
    };
    // Cycles and overlong chains are not parse errors, so the line is 0, and the device is left
    // with no logical devices rather than a partial tree.
    for (const auto& xml : cycles) {
        error = Read_IEC_Device_Buffer(device, xml, "loop.scd");
        ASSERT_TRUE(error);
        EXPECT_EQ(error->line, 0);
        EXPECT_FALSE(error->reason.empty());
        EXPECT_TRUE(device.List_LDevice.empty());
    }
    // A long but finite chain of real depth is fine; a tight element budget is enforced.
    EXPECT_FALSE(Read_IEC_Device_Buffer(device, chain_of_types(10), "deep.scd"));
    EXPECT_TRUE(Read_IEC_Device_Buffer(device, chain_of_types(10), "deep.scd", {32, 5}));

    test::TempDir dir;
    // A missing file is reported as an error.
    EXPECT_TRUE(Read_IEC_Device(device, dir / "missing.scd"));
    test::Write_File(dir / "bad.scd", "<SCL>\r\n<IED>\r\n\r\n<x></y>");
    error = Read_IEC_Device(device, dir / "bad.scd");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->line, 4);
    // The file name is recorded even when reading fails.
    EXPECT_EQ(device.fFileName, "bad.scd");
}

const std::filesystem::path kSclSamples = std::filesystem::path(SAMPLES_DIR) / "scl";

// The expected outcome of one sample file: IED name and number of logical devices, plus, for a
// non-empty data_set, its GOOSE name and member count.
struct SampleCase {
    const char* file;
    const char* ied;
    std::size_t ldevices;
    const char* data_set;  // reference of a data set to check, or empty
    const char* goose;
    std::size_t members;
};

TEST(SclSamples, ReadPublicFiles) {
    if (!std::filesystem::exists(kSclSamples)) {
        GTEST_SKIP() << "no SCL samples";
    }
    const SampleCase cases[] = {
        {"libiec61850_simpleIO_direct_control_goose.cid", "simpleIO", 1,
         "simpleIOGenericIO/LLN0.Events3", "gcbEvents", 8},
        {"openscd_valid2007B4.scd", "IED1", 2, "IED1CircuitBreaker_CB1/LLN0.GooseDataSet1", "GCB",
         5},
        {"openscd_iedEditorWithIEDs.scd", "IED1", 3, "", "", 0},
        {"iec61850bean_testModel2.icd", "IEDBiogas", 1, "IEDBiogasCHP/MMXU.DS_MMXU", "", 17},
        {"openscd_LaterBindingSMV-LSVS.scd", "SMV_Subscriber", 3, "", "", 0},
        {"openscd_valid2003.scd", "IED1", 2, "", "", 0},
        {"compas_scd_get_binders_test.scd", "IED_NAME1", 2, "", "", 0},
        {"openscd_sclbasics.scd", "testIED", 1, "", "", 0},
        {"openscd_valid.iid", "TestImportIED", 1, "", "", 0},
        {"openscd_datatypetemplateerrors.scd", "", 0, "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TIEC_Device device;
        // Every sample reads without error, including the template-error one, which yields no IED
        // name and no devices.
        ASSERT_FALSE(Read_IEC_Device(device, kSclSamples / c.file));
        EXPECT_EQ(device.fName, c.ied);
        EXPECT_EQ(device.List_LDevice.size(), c.ldevices);
        if (*c.data_set == '\0') {
            continue;
        }
        // If several data sets share the reference, the last one found is the one checked.
        const TIEC_DataSet* found = nullptr;
        for (const auto& ld : device.List_LDevice) {
            for (const auto& ln : ld->List_LN) {
                for (const auto& ds : ln->List_DataSet) {
                    if (ds->fReference == c.data_set) {
                        found = ds.get();
                    }
                }
            }
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->fGooseName, c.goose);
        EXPECT_EQ(found->List_DA.size(), c.members);
    }

    // A structure's first leaf stands for a member without daName.
    TIEC_Device cid;
    ASSERT_FALSE(
        Read_IEC_Device(cid, kSclSamples / "libiec61850_simpleIO_direct_control_goose.cid"));
    // The fourth data set of the first node in the first logical device.
    const auto& analog = *cid.List_LDevice[0]->List_LN[0]->List_DataSet[3];
    EXPECT_EQ(analog.fGooseName, "gcbAnalogValues");
    EXPECT_EQ(analog.List_DA[0]->fReference, "simpleIOGenericIO/GGIO1.AnIn1.mag.f");
}

}  // namespace
