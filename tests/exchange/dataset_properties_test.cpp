// GIS datasets through --transform keep what they hold besides the
// features, as far as the output's format holds it: the field domains, the
// fields' constraints and defaults, the dataset's and the layers' metadata,
// a GeoPackage's descriptions and identifiers and its tables without
// geometry; GeoJSON a layer's description; a shapefile none of them, and
// none of its own header items go elsewhere.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <cpl_string.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include "tests/exchange/GdalDataset.h"
#include "tests/support/FolderTest.h"

namespace coordconv {
namespace {

using testing::ProgramRun;

using Dataset = testing::GdalDataset;
constexpr auto Open = &testing::OpenVectors;
constexpr auto Create = &testing::CreateDataset;

// Four control points over the measured area, an affine image of it but
// for some centimetres.
constexpr char kControl[] =
    "id,X,Y,x,y\n"
    "1,481000.00,4201000.00,1000,1000\n"
    "2,482010.02,4201020.00,2000,1000\n"
    "3,481979.98,4202000.03,2000,2000\n"
    "4,480990.00,4201989.97,1000,2000\n";

OGRField Integer(int value) {
  OGRField f;
  f.Integer = value;
  return f;
}

OGRField Real(double value) {
  OGRField f;
  f.Real = value;
  return f;
}

// Everything a domain holds, as one line.
std::string DomainText(const OGRFieldDomain& d) {
  std::string text =
      d.GetName() + " «" + d.GetDescription() + "» " + std::to_string(d.GetDomainType()) + ' ' +
      std::to_string(d.GetFieldType()) + '/' + std::to_string(d.GetFieldSubType()) + " split " +
      std::to_string(d.GetSplitPolicy()) + " merge " + std::to_string(d.GetMergePolicy()) + ':';
  if (const auto* coded = dynamic_cast<const OGRCodedFieldDomain*>(&d)) {
    std::map<std::string, std::string> values;
    for (const OGRCodedValue* v = coded->GetEnumeration(); v->pszCode != nullptr; ++v)
      values[v->pszCode] = v->pszValue != nullptr ? v->pszValue : "(null)";
    for (const auto& [code, value] : values) text += ' ' + code + '=' + value;
  } else if (const auto* range = dynamic_cast<const OGRRangeFieldDomain*>(&d)) {
    bool minIn = false, maxIn = false;
    const OGRField& min = range->GetMin(minIn);
    const OGRField& max = range->GetMax(maxIn);
    const bool real = d.GetFieldType() == OFTReal;
    text += (minIn ? " [" : " (") +
            (real ? std::to_string(min.Real) : std::to_string(min.Integer)) + ", " +
            (real ? std::to_string(max.Real) : std::to_string(max.Integer)) + (maxIn ? "]" : ")");
  } else if (const auto* glob = dynamic_cast<const OGRGlobFieldDomain*>(&d)) {
    text += ' ' + glob->GetGlob();
  }
  return text;
}

std::set<std::string> Domains(const GDALDataset& ds) {
  std::set<std::string> texts;
  for (const std::string& name : ds.GetFieldDomainNames())
    if (const OGRFieldDomain* d = ds.GetFieldDomain(name)) texts.insert(DomainText(*d));
  return texts;
}

// Everything a field's definition holds, as one line.
std::string FieldText(const OGRFieldDefn& f) {
  const char* def = f.GetDefault();
  return std::string(f.GetNameRef()) + ' ' + OGRFieldDefn::GetFieldTypeName(f.GetType()) + '/' +
         OGRFieldDefn::GetFieldSubTypeName(f.GetSubType()) + " width " +
         std::to_string(f.GetWidth()) + '.' + std::to_string(f.GetPrecision()) +
         (f.IsNullable() ? " null" : " not-null") + (f.IsUnique() ? " unique" : "") + " default " +
         (def != nullptr ? def : "-") + " domain " + f.GetDomainName() + " alias " +
         f.GetAlternativeNameRef();
}

std::vector<std::string> Fields(OGRLayer& layer) {
  std::vector<std::string> texts;
  const OGRFeatureDefn& defn = *layer.GetLayerDefn();
  for (int f = 0; f < defn.GetFieldCount(); ++f) texts.push_back(FieldText(*defn.GetFieldDefn(f)));
  return texts;
}

// Every metadata item of every domain, "domain: key=value".
std::set<std::string> Metadata(GDALMajorObject& object) {
  std::set<std::string> items;
  char** domains = object.GetMetadataDomainList();
  for (char** d = domains; d != nullptr && *d != nullptr; ++d)
    for (char** item = object.GetMetadata(*d); item != nullptr && *item != nullptr; ++item)
      items.insert(std::string(*d) + ": " + *item);
  CSLDestroy(domains);
  return items;
}

// One row of an SQL query's result, its columns as text.
std::vector<std::string> Row(GDALDataset& ds, const std::string& sql) {
  std::vector<std::string> row;
  OGRLayer* result = ds.ExecuteSQL(sql.c_str(), nullptr, nullptr);
  if (result == nullptr) return row;
  if (OGRFeatureUniquePtr f{result->GetNextFeature()})
    for (int k = 0; k < f->GetFieldCount(); ++k) row.push_back(f->GetFieldAsString(k));
  ds.ReleaseResultSet(result);
  return row;
}

std::vector<std::vector<unsigned char>> Geometries(OGRLayer& layer) {
  std::vector<std::vector<unsigned char>> all;
  layer.ResetReading();
  while (OGRFeatureUniquePtr f{layer.GetNextFeature()}) {
    const OGRGeometry* g = f->GetGeometryRef();
    std::vector<unsigned char> wkb(g != nullptr ? g->WkbSize() : 0);
    if (g != nullptr) g->exportToWkb(wkbNDR, wkb.data(), wkbVariantIso);
    all.push_back(wkb);
  }
  return all;
}

class DatasetProperties : public testing::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    GDALAllRegister();
    ASSERT_TRUE(testing::WriteBytes(Path("control.csv"), kControl));
    WriteMeasured(Path("measured.gpkg"), true, true);
    WriteMeasured(Path("plain.gpkg"), false, true);
    WriteMeasured(Path("parcels.gpkg"), true, false);
  }

  // The parcels (polygons) and their owners (a table without geometry);
  // `rich`: with the domains, constraints, defaults, metadata, descriptions
  // and identifiers, else the same features alone; the owners only
  // `withOwners`.
  static void WriteMeasured(const QString& path, bool rich, bool withOwners) {
    Dataset ds = Create("GPKG", path);
    ASSERT_TRUE(ds);
    std::string reason;
    if (rich) {
      std::vector<OGRCodedValue> uses = {{CPLStrdup("Κ"), CPLStrdup("κατοικία")},
                                         {CPLStrdup("Ε"), CPLStrdup("εμπόριο")},
                                         {CPLStrdup("Α"), nullptr}};
      ASSERT_TRUE(ds->AddFieldDomain(
          std::make_unique<OGRCodedFieldDomain>("χρήσεις", "η χρήση του οικοπέδου", OFTString,
                                                OFSTNone, std::move(uses)),
          reason))
          << reason;
      ASSERT_TRUE(ds->AddFieldDomain(
          std::make_unique<OGRRangeFieldDomain>("όροφοι", "0 έως 20", OFTInteger, OFSTNone,
                                                Integer(0), true, Integer(20), true),
          reason))
          << reason;
      auto share = std::make_unique<OGRRangeFieldDomain>("ποσοστό", "", OFTReal, OFSTNone,
                                                         Real(0.0), false, Real(100.0), true);
      share->SetSplitPolicy(OFDSP_GEOMETRY_RATIO);
      share->SetMergePolicy(OFDMP_SUM);
      ASSERT_TRUE(ds->AddFieldDomain(std::move(share), reason)) << reason;
      ASSERT_TRUE(ds->AddFieldDomain(std::make_unique<OGRGlobFieldDomain>(
                                         "κωδικοί", "Α- και αριθμός", OFTString, OFSTNone, "Α-*"),
                                     reason))
          << reason;
      // A domain no field names.
      ASSERT_TRUE(ds->AddFieldDomain(
          std::make_unique<OGRGlobFieldDomain>("τηλέφωνα", "", OFTString, OFSTNone, "2*"), reason))
          << reason;
      ds->SetMetadataItem("ΤΙΤΛΟΣ", "Οικόπεδα του οικισμού");
      ds->SetMetadataItem("ΕΤΟΣ", "2024");
      ds->SetMetadataItem("ΦΟΡΕΑΣ", "Δήμος", "πηγή");
    }
    CPLStringList options;
    if (rich) {
      options.SetNameValue("DESCRIPTION", "Τα οικόπεδα, όπως μετρήθηκαν");
      options.SetNameValue("IDENTIFIER", "οικόπεδα 2024");
    }
    OGRLayer* parcels = ds->CreateLayer("οικόπεδα", nullptr, wkbPolygon, options.List());
    ASSERT_NE(parcels, nullptr);
    struct Field {
      const char* name;
      OGRFieldType type;
      OGRFieldSubType subtype;
      const char* domain;
      const char* def;
    };
    const Field fields[] = {{"κωδικός", OFTString, OFSTNone, "κωδικοί", nullptr},
                            {"χρήση", OFTString, OFSTNone, "χρήσεις", "'Κ'"},
                            {"όροφοι", OFTInteger, OFSTNone, "όροφοι", "1"},
                            {"ποσοστό", OFTReal, OFSTNone, "ποσοστό", nullptr},
                            // A domain that the dataset lacks.
                            {"ζώνη", OFTString, OFSTNone, "ζώνες", nullptr},
                            {"ενεργό", OFTInteger, OFSTBoolean, nullptr, "1"},
                            {"μετρήθηκε", OFTDateTime, OFSTNone, nullptr, "CURRENT_TIMESTAMP"}};
    for (const Field& f : fields) {
      OGRFieldDefn field(f.name, f.type);
      field.SetSubType(f.subtype);
      if (rich) {
        if (f.domain != nullptr) field.SetDomainName(f.domain);
        if (f.def != nullptr) field.SetDefault(f.def);
        field.SetAlternativeName((std::string("Το πεδίο ") + f.name).c_str());
        if (f.type == OFTString) field.SetWidth(12);
        if (f.name == fields[0].name) {
          field.SetNullable(FALSE);
          field.SetUnique(TRUE);
        }
      }
      ASSERT_EQ(parcels->CreateField(&field), OGRERR_NONE) << f.name;
    }
    if (rich) {
      parcels->SetMetadataItem("ΚΛΙΜΑΚΑ", "1:1000");
      parcels->SetMetadataItem("ΜΕΘΟΔΟΣ", "GNSS", "μέτρηση");
    }
    const char* rings[] = {
        "POLYGON((1100 1100,1900 1150,1850 1900,1150 1850,1100 1100),"
        "(1400 1400,1600 1400,1600 1600,1400 1600,1400 1400))",
        "POLYGON((1200 1200,1300 1200,1300 1300,1200 1200))"};
    for (int k = 0; k < 2; ++k) {
      OGRFeature f(parcels->GetLayerDefn());
      f.SetFID(10 + k);
      f.SetField(0, ("Α-" + std::to_string(k + 1)).c_str());
      f.SetField(1, k == 0 ? "Κ" : "Ε");
      f.SetField(2, 3 - k);
      f.SetField(3, 62.5 * (k + 1));
      f.SetField(4, "Β");
      f.SetField(5, k);
      f.SetField(6, 2024, 3, 1 + k, 10, 30, 0.0f, 100);
      OGRGeometry* g = nullptr;
      OGRGeometryFactory::createFromWkt(rings[k], nullptr, &g);
      f.SetGeometryDirectly(g);
      ASSERT_EQ(parcels->CreateFeature(&f), OGRERR_NONE);
    }
    if (!withOwners) return;
    CPLStringList tableOptions;
    if (rich) tableOptions.SetNameValue("DESCRIPTION", "Οι ιδιοκτήτες κάθε οικοπέδου");
    OGRLayer* owners = ds->CreateLayer("ιδιοκτήτες", nullptr, wkbNone, tableOptions.List());
    ASSERT_NE(owners, nullptr);
    OGRFieldDefn name("όνομα", OFTString), parcel("οικόπεδο", OFTString);
    ASSERT_EQ(owners->CreateField(&name), OGRERR_NONE);
    ASSERT_EQ(owners->CreateField(&parcel), OGRERR_NONE);
    for (int k = 0; k < 3; ++k) {
      OGRFeature f(owners->GetLayerDefn());
      f.SetFID(5 * (k + 1));
      f.SetField(0, k == 0 ? "Ελένη" : k == 1 ? "Νίκος" : "Σοφία");
      f.SetField(1, ("Α-" + std::to_string(1 + k % 2)).c_str());
      ASSERT_EQ(owners->CreateFeature(&f), OGRERR_NONE);
    }
  }

  ProgramRun Transform(const QString& dataset, const QString& output) const {
    return Batch({"--model", "affine", "--transform", dataset, "--crs", "EPSG:2100", "@control.csv",
                  output});
  }
};

TEST_F(DatasetProperties, AGeoPackageKeepsDomainsFieldsMetadataAndTables) {
  for (const char* output : {"reference.gpkg", "plain-reference.gpkg"}) {
    const QString input = output[0] == 'p' ? "@plain.gpkg" : "@measured.gpkg";
    const ProgramRun r = Transform(input, "@" + QString::fromLatin1(output));
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.constData();
  }
  const Dataset in = Open(Path("measured.gpkg")), out = Open(Path("reference.gpkg"));
  const Dataset plain = Open(Path("plain-reference.gpkg"));
  ASSERT_TRUE(in && out && plain);

  // Every domain, the one no field names too, with its values, bounds,
  // policies and description.
  EXPECT_EQ(Domains(*out), Domains(*in));
  EXPECT_EQ(Domains(*out).size(), 4u + 1u);
  const auto* share = dynamic_cast<const OGRRangeFieldDomain*>(out->GetFieldDomain("ποσοστό"));
  ASSERT_NE(share, nullptr);
  bool minIn = true, maxIn = false;
  EXPECT_EQ(share->GetMin(minIn).Real, 0.0);
  EXPECT_EQ(share->GetMax(maxIn).Real, 100.0);
  EXPECT_FALSE(minIn);
  EXPECT_TRUE(maxIn);

  // The dataset's metadata, in its every domain.
  EXPECT_EQ(Metadata(*out), Metadata(*in));
  EXPECT_TRUE(Metadata(*out).count(": ΤΙΤΛΟΣ=Οικόπεδα του οικισμού"));
  EXPECT_TRUE(Metadata(*out).count("πηγή: ΦΟΡΕΑΣ=Δήμος"));

  ASSERT_EQ(out->GetLayerCount(), 2);
  for (int l = 0; l < 2; ++l) {
    OGRLayer& a = *in->GetLayer(l);
    OGRLayer& b = *out->GetLayer(l);
    EXPECT_STREQ(b.GetName(), a.GetName());
    // Each field with its type, subtype, width, constraints, default,
    // domain and alias, as far as the GeoPackage holds them; the zone is
    // no longer bound to the domain that the dataset lacks.
    std::vector<std::string> fields = Fields(a);
    const std::string bound = " domain ζώνες ";
    if (l == 0) fields[4].replace(fields[4].find(bound), bound.size(), " domain  ");
    EXPECT_EQ(Fields(b), fields) << a.GetName();
    // The layer's metadata, with the description and identifier.
    EXPECT_EQ(Metadata(b), Metadata(a)) << a.GetName();
    const std::string query = std::string(
                                  "SELECT data_type, identifier, description FROM "
                                  "gpkg_contents WHERE table_name = '") +
                              a.GetName() + "'";
    EXPECT_EQ(Row(*out, query), Row(*in, query)) << a.GetName();
  }
  EXPECT_EQ(Row(*out,
                "SELECT identifier, description FROM gpkg_contents WHERE table_name = "
                "'οικόπεδα'"),
            (std::vector<std::string>{"οικόπεδα 2024", "Τα οικόπεδα, όπως μετρήθηκαν"}));
  EXPECT_TRUE(Metadata(*out->GetLayer(0)).count("μέτρηση: ΜΕΘΟΔΟΣ=GNSS"));

  // The fields as the output has them: the domains bound, the constraints
  // and defaults kept; the domain the dataset lacks is named nowhere.
  const OGRFeatureDefn& parcels = *out->GetLayer(0)->GetLayerDefn();
  const OGRFieldDefn& code = *parcels.GetFieldDefn(0);
  EXPECT_FALSE(code.IsNullable());
  EXPECT_TRUE(code.IsUnique());
  EXPECT_EQ(code.GetWidth(), 12);
  EXPECT_EQ(code.GetDomainName(), "κωδικοί");
  EXPECT_STREQ(parcels.GetFieldDefn(1)->GetDefault(), "'Κ'");
  EXPECT_EQ(parcels.GetFieldDefn(2)->GetDomainName(), "όροφοι");
  EXPECT_EQ(parcels.GetFieldDefn(4)->GetDomainName(), "");
  EXPECT_EQ(parcels.GetFieldDefn(5)->GetSubType(), OFSTBoolean);
  EXPECT_STREQ(parcels.GetFieldDefn(6)->GetDefault(), "CURRENT_TIMESTAMP");
  EXPECT_EQ(Row(*out,
                "SELECT count(*) FROM gpkg_data_columns WHERE constraint_name NOT IN "
                "(SELECT constraint_name FROM gpkg_data_column_constraints)"),
            std::vector<std::string>{"0"});

  // The table without geometry stays one, every row with its FID and values.
  OGRLayer& owners = *out->GetLayer(1);
  EXPECT_EQ(owners.GetGeomType(), wkbNone);
  in->GetLayer(1)->ResetReading();
  owners.ResetReading();
  int rows = 0;
  while (OGRFeatureUniquePtr fa{in->GetLayer(1)->GetNextFeature()}) {
    OGRFeatureUniquePtr fb{owners.GetNextFeature()};
    ASSERT_TRUE(fb);
    EXPECT_EQ(fb->GetFID(), fa->GetFID());
    for (int f = 0; f < fa->GetFieldCount(); ++f)
      EXPECT_STREQ(fb->GetFieldAsString(f), fa->GetFieldAsString(f));
    ++rows;
  }
  EXPECT_EQ(rows, 3);
  EXPECT_FALSE(OGRFeatureUniquePtr(owners.GetNextFeature()));

  // The parcels' attributes, and their geometries exactly those of the
  // same parcels transformed without any of the above.
  in->GetLayer(0)->ResetReading();
  out->GetLayer(0)->ResetReading();
  while (OGRFeatureUniquePtr fa{in->GetLayer(0)->GetNextFeature()}) {
    OGRFeatureUniquePtr fb{out->GetLayer(0)->GetNextFeature()};
    ASSERT_TRUE(fb);
    EXPECT_EQ(fb->GetFID(), fa->GetFID());
    for (int f = 0; f < fa->GetFieldCount(); ++f)
      EXPECT_STREQ(fb->GetFieldAsString(f), fa->GetFieldAsString(f));
  }
  const auto images = Geometries(*out->GetLayer(0));
  EXPECT_EQ(images, Geometries(*plain->GetLayer(0)));
  EXPECT_NE(images, Geometries(*in->GetLayer(0)));
}

// Each format keeps what it can hold and refuses nothing for what it
// cannot; a shapefile's own header items stay with shapefiles.
TEST_F(DatasetProperties, EachFormatKeepsWhatItHolds) {
  struct Case {
    const char* input;
    const char* output;
    const char* opened;     // what GDAL opens of the output
    const char* described;  // the first layer's description; null: none
    bool domains;           // the output holds the domains and the metadata
  };
  const Case cases[] = {
      {"@parcels.gpkg", "@parcels.geojson", "parcels.geojson", "Τα οικόπεδα, όπως μετρήθηκαν",
       false},
      // GeoJSON's description into a GeoPackage's contents.
      {"@parcels.geojson", "@again.gpkg", "again.gpkg", "Τα οικόπεδα, όπως μετρήθηκαν", false},
      {"@measured.gpkg", "@layers.shp", "layers", nullptr, false},
      // Nothing of the shapefiles' headers in a GeoPackage.
      {"@layers", "@from-shapefiles.gpkg", "from-shapefiles.gpkg", nullptr, false},
      {"@parcels.gpkg", "@one.gpkg", "one.gpkg", "Τα οικόπεδα, όπως μετρήθηκαν", true},
  };
  for (const Case& c : cases) {
    const ProgramRun r = Transform(c.input, c.output);
    ASSERT_EQ(r.exitCode, 0) << c.output << ": " << r.err.constData();
    EXPECT_TRUE(r.err.isEmpty()) << c.output << ": " << r.err.constData();
    const Dataset out = Open(Path(QString::fromUtf8(c.opened)));
    ASSERT_TRUE(out) << c.output;
    OGRLayer* parcels = out->GetLayerByName("οικόπεδα");
    ASSERT_NE(parcels, nullptr) << c.output;
    OGRLayer& layer = *parcels;
    const char* description = layer.GetMetadataItem("DESCRIPTION");
    if (c.described != nullptr) {
      EXPECT_STREQ(description, c.described) << c.output;
    } else {
      EXPECT_EQ(description, nullptr) << c.output;
    }
    EXPECT_EQ(out->GetFieldDomainNames().size(), c.domains ? 5u : 0u) << c.output;
    EXPECT_EQ(out->GetMetadataItem("ΕΤΟΣ") != nullptr, c.domains) << c.output;
    EXPECT_EQ(layer.GetMetadataItem("ΚΛΙΜΑΚΑ") != nullptr, c.domains) << c.output;
    if (out->GetDriver() == GetGDALDriverManager()->GetDriverByName("GPKG")) {
      for (int l = 0; l < out->GetLayerCount(); ++l)
        for (const std::string& item : Metadata(*out->GetLayer(l)))
          EXPECT_TRUE(item.rfind("SHAPEFILE", 0) != 0 && item.find("DBF_") == std::string::npos)
              << c.output << ": " << item;
    }
  }
}

}  // namespace
}  // namespace coordconv
