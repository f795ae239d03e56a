// The Windows resources as the resource compiler builds them from Merivan.rc:
// the .res file is read here entry by entry, with no Windows tool.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::uint16_t LanguageUsEnglish = 1033;
constexpr int RtIcon = 3, RtGroupIcon = 14, RtVersion = 16, RtManifest = 24;

// Little-endian. The bounds check makes a truncated entry throw instead of reading past the
// buffer.
std::uint32_t U16(const Bytes& b, size_t at) {
    if (at + 2 > b.size()) throw std::out_of_range("read past the end");
    return b[at] | b[at + 1] << 8;
}
std::uint32_t U32(const Bytes& b, size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }
// Rounds up to a multiple of 4: 13 gives 16, and 16 stays 16.
size_t Align4(size_t n) { return (n + 3) & ~size_t{3}; }

// A UTF-16 string (ASCII in these resources) that ends with a NUL; moves `at` past it.
std::string ReadName(const Bytes& b, size_t& at) {
    std::string s;
    // Each 16-bit unit is cut to one char. The loop stops at the zero unit, which the next line
    // steps over.
    for (std::uint32_t c; (c = U16(b, at)) != 0; at += 2) s += static_cast<char>(c);
    at += 2;
    return s;
}

// A resource's type or name: a number, or a string.
struct Id {
    int Number = -1;
    std::string Text;
};
Id ReadId(const Bytes& b, size_t& at) {
    // 0xFFFF followed by a 16-bit number takes 4 bytes. Anything else is a name string, with
    // Number left at -1 so Find can tell the two apart.
    if (U16(b, at) == 0xFFFF) {
        Id id{static_cast<int>(U16(b, at + 2)), {}};
        at += 4;
        return id;
    }
    return {-1, ReadName(b, at)};
}

struct Resource {
    Id Type;
    Id Name;
    std::uint16_t Language;
    Bytes Data;
};

// Each entry is a header followed by data: DataSize, HeaderSize, the type and name ids, padding to
// 4, then DataVersion, MemoryFlags and LanguageId. The data starts HeaderSize bytes after the
// entry's start, so anything else in the header is skipped. The next entry starts at the data's
// end rounded up to 4: an entry at 32 with a 32-byte header and 1128 data bytes leads to 1192.
std::vector<Resource> ReadResFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    const Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<Resource> resources;
    size_t at = 0;
    while (at < file.size()) {
        const size_t dataSize = U32(file, at), headerSize = U32(file, at + 4);
        size_t p = at + 8;
        Resource r;
        r.Type = ReadId(file, p);
        r.Name = ReadId(file, p);
        p = Align4(p);
        r.Language = static_cast<std::uint16_t>(U16(file, p + 6));  // after DataVersion and MemoryFlags
        const size_t data = at + headerSize;
        if (data + dataSize > file.size()) throw std::runtime_error("entry past the end");
        r.Data.assign(file.begin() + static_cast<long>(data), file.begin() + static_cast<long>(data + dataSize));
        // The file starts with an empty entry that marks it as a 32-bit .res.
        if (!(r.Type.Number == 0 && r.Name.Number == 0)) resources.push_back(std::move(r));
        at = Align4(data + dataSize);
    }
    return resources;
}

class ResourceFile : public ::testing::Test {
protected:
    // Read once for the suite and shared by every test, including those of Manifest.
    static void SetUpTestSuite() { resources_ = ReadResFile(MERIVAN_RES_FILE); }

    // Matches the type by number only, and the name by both number and text. So {1, {}} finds only
    // numeric ID 1, and {-1, "MAINICON"} finds only that string name; the first match wins.
    static const Resource* Find(int type, const Id& name) {
        for (const Resource& r : resources_)
            if (r.Type.Number == type && r.Name.Number == name.Number && r.Name.Text == name.Text) return &r;
        return nullptr;
    }
    static int CountOfType(int type) {
        int n = 0;
        for (const Resource& r : resources_) n += r.Type.Number == type;
        return n;
    }

    static std::vector<Resource> resources_;
};
std::vector<Resource> ResourceFile::resources_;

// One node of a version block: a key, a value and child nodes.
struct VersionNode {
    std::string Key;
    std::uint16_t Type;  // 1: text, 0: binary
    Bytes Value;
    std::vector<VersionNode> Children;

    // Takes the low byte of each UTF-16 unit, ignores a trailing odd byte and strips the NULs that
    // the value's length counts.
    std::string Text() const {  // a text value without its trailing NULs
        std::string s;
        for (size_t i = 0; i + 1 < Value.size(); i += 2) s += static_cast<char>(Value[i] | Value[i + 1] << 8);
        while (!s.empty() && s.back() == '\0') s.pop_back();
        return s;
    }
    const VersionNode* Child(const std::string& key) const {
        for (const VersionNode& c : Children)
            if (c.Key == key) return &c;
        return nullptr;
    }
};

// A node is wLength, wValueLength and wType, then the NUL-ended key, padding to 4, the value,
// padding to 4, and its children. The children run up to wLength bytes after the node's start, so
// wLength covers the whole node, children included.
VersionNode ReadVersionNode(const Bytes& b, size_t at) {
    const size_t length = U16(b, at), valueLength = U16(b, at + 2);
    VersionNode node;
    node.Type = static_cast<std::uint16_t>(U16(b, at + 4));
    size_t p = at + 6;
    node.Key = ReadName(b, p);
    p = Align4(p);
    const size_t valueBytes = node.Type == 1 ? valueLength * 2 : valueLength;  // text counts characters
    // A value reaching past wLength would read into the next node or past the block, so the node
    // is refused.
    if (p + valueBytes > at + length) throw std::runtime_error("value past its node");
    node.Value.assign(b.begin() + static_cast<long>(p), b.begin() + static_cast<long>(p + valueBytes));
    p = Align4(p + valueBytes);
    while (p < at + length) {
        node.Children.push_back(ReadVersionNode(b, p));
        // Each child's own wLength, read at its start, moves p to the next child, padded to 4.
        p = Align4(p + U16(b, p));
    }
    return node;
}

TEST_F(ResourceFile, HoldsOneVersionBlockOneManifestAndOneIcon) {
    // Each of the four types appears exactly once, and every resource, whatever its type, must be
    // in language 1033.
    EXPECT_EQ(CountOfType(RtVersion), 1);
    EXPECT_EQ(CountOfType(RtManifest), 1);
    EXPECT_EQ(CountOfType(RtGroupIcon), 1);
    EXPECT_EQ(CountOfType(RtIcon), 1);
    for (const Resource& r : resources_)
        EXPECT_EQ(r.Language, LanguageUsEnglish) << "resource of type " << r.Type.Number;
}

TEST_F(ResourceFile, VersionBlockFixedFileInformation) {
    const Resource* r = Find(RtVersion, {1, {}});
    ASSERT_NE(r, nullptr);
    // The root's binary value is the fixed file information: thirteen 32-bit fields, 52 bytes,
    // read at the offsets below.
    const VersionNode root = ReadVersionNode(r->Data, 0);
    EXPECT_EQ(root.Key, "VS_VERSION_INFO");
    ASSERT_EQ(root.Value.size(), 52u);
    struct Field {
        const char* name;
        size_t offset;
        std::uint32_t expected;
    };
    const Field fields[] = {
        {"signature", 0, 0xFEEF04BD},
        {"file version, high", 8, 0x00010000},
        {"file version, low", 12, 0},
        {"product version, high", 16, 0x00010000},
        {"product version, low", 20, 0},
        {"file flags mask", 24, 0x3F},
        {"file flags", 28, 0},
        {"target system", 32, 0x4},
        {"file type", 36, 1},
        {"file subtype", 40, 0},
        {"file date, high", 44, 0},
        {"file date, low", 48, 0},
    };
    for (const Field& f : fields) EXPECT_EQ(U32(root.Value, f.offset), f.expected) << f.name;
}

TEST_F(ResourceFile, VersionBlockStringTableInKeyOrder) {
    const Resource* r = Find(RtVersion, {1, {}});
    ASSERT_NE(r, nullptr);
    const VersionNode root = ReadVersionNode(r->Data, 0);
    const VersionNode* strings = root.Child("StringFileInfo");
    ASSERT_NE(strings, nullptr);
    ASSERT_EQ(strings->Children.size(), 1u);
    const VersionNode& table = strings->Children[0];
    // The table key is the language and code page in hex, the same pair that the Translation value
    // holds.
    EXPECT_EQ(table.Key, "040904E4");

    std::vector<std::string> keys;
    for (const VersionNode& entry : table.Children) {
        keys.push_back(entry.Key);
        EXPECT_EQ(entry.Type, 1) << entry.Key;
    }
    // Keys are compared in the order they were read, not sorted.
    EXPECT_EQ(keys, (std::vector<std::string>{"FileDescription", "FileVersion", "ProgramID", "ProductName",
                                              "ProductVersion"}));
    const std::map<std::string, std::string> expected = {
        {"FileDescription", "Merivan"},
        {"FileVersion", "1.0.0.0"},
        {"ProductName", "Merivan"},
        {"ProductVersion", "1.0.0.0"},
    };
    for (const auto& [key, value] : expected) {
        const VersionNode* entry = table.Child(key);
        ASSERT_NE(entry, nullptr) << key;
        EXPECT_EQ(entry->Text(), value) << key;
    }
    // ProgramID has no fixed value here; it only has to be present and non-empty.
    ASSERT_NE(table.Child("ProgramID"), nullptr);
    EXPECT_FALSE(table.Child("ProgramID")->Text().empty());
}

TEST_F(ResourceFile, VersionBlockTranslation) {
    const Resource* r = Find(RtVersion, {1, {}});
    ASSERT_NE(r, nullptr);
    const VersionNode root = ReadVersionNode(r->Data, 0);
    const VersionNode* var = root.Child("VarFileInfo");
    ASSERT_NE(var, nullptr);
    ASSERT_EQ(var->Children.size(), 1u);
    const VersionNode& translation = var->Children[0];
    EXPECT_EQ(translation.Key, "Translation");
    // Two 16-bit values, language then code page, matching the string table key 040904E4.
    ASSERT_EQ(translation.Value.size(), 4u);
    EXPECT_EQ(U16(translation.Value, 0), 0x0409u);  // language
    EXPECT_EQ(U16(translation.Value, 2), 0x04E4u);  // code page 1252
}

// A small reader of the manifest: each element with its attributes, its text
// and the path of element names that leads to it.
struct Element {
    std::string Path;
    std::map<std::string, std::string> Attributes;
    std::string Text;
};

// name="value" pairs separated by white space.
void ReadAttributes(const std::string& text, std::map<std::string, std::string>& attributes) {
    const char* space = " \t\r\n";
    size_t at = text.find_first_not_of(space);
    while (at != std::string::npos) {
        const size_t equals = text.find('=', at);
        const size_t open = text.find('"', equals);
        const size_t close = text.find('"', open + 1);
        if (equals == std::string::npos || open == std::string::npos || close == std::string::npos ||
            text.find_first_not_of(space, equals + 1) != open)
            throw std::runtime_error("malformed attributes: " + text);
        const std::string name = text.substr(at, text.find_last_not_of(space, equals - 1) + 1 - at);
        attributes[name] = text.substr(open + 1, close - open - 1);
        at = text.find_first_not_of(space, close + 1);
    }
}

// Returns the elements in document order with their slash-joined path, such as
// assembly/trustInfo/security. Declarations starting with '?' and comments are skipped, and every
// closing tag must match the innermost open element. A self-closing element is pushed and popped
// at once, so it appears in the list but never becomes a parent.
std::vector<Element> ReadXmlElements(const std::string& xml) {
    std::vector<Element> elements;
    std::vector<std::string> path;
    size_t at = 0;
    while ((at = xml.find('<', at)) != std::string::npos) {
        const size_t end = xml.find('>', at);
        if (end == std::string::npos) throw std::runtime_error("unclosed tag");
        std::string tag = xml.substr(at + 1, end - at - 1);
        const size_t next = end + 1;
        if (tag.starts_with("?") || tag.starts_with("!--")) {
            if (tag.starts_with("!--")) {
                const size_t close = xml.find("-->", at);
                if (close == std::string::npos) throw std::runtime_error("unclosed comment");
                at = close + 3;
            } else {
                at = next;
            }
            continue;
        }
        if (tag.starts_with("/")) {
            if (path.empty() || path.back() != tag.substr(1)) throw std::runtime_error("mismatched </" + tag + ">");
            path.pop_back();
            at = next;
            continue;
        }
        const bool selfClosing = tag.ends_with("/");
        if (selfClosing) tag.pop_back();
        // The name ends at the first white space. With no attributes, find_first_of gives npos and
        // substr takes the whole tag.
        const std::string name = tag.substr(0, tag.find_first_of(" \t\r\n"));
        path.push_back(name);
        Element e;
        for (const std::string& p : path) e.Path += (e.Path.empty() ? "" : "/") + p;
        ReadAttributes(tag.substr(name.size()), e.Attributes);
        const size_t textEnd = xml.find('<', next);
        // Text is the raw characters up to the next '<', white space included, so a parent's Text
        // is whatever precedes its first child.
        if (!selfClosing && textEnd != std::string::npos) e.Text = xml.substr(next, textEnd - next);
        elements.push_back(e);
        if (selfClosing) path.pop_back();
        at = next;
    }
    if (!path.empty()) throw std::runtime_error("unclosed element " + path.back());
    return elements;
}

class Manifest : public ResourceFile {
protected:
    // Parses the manifest again before every test, from resource ID 1 of the suite's shared
    // entries.
    void SetUp() override {
        const Resource* r = Find(RtManifest, {1, {}});
        ASSERT_NE(r, nullptr);
        elements_ = ReadXmlElements(std::string(r->Data.begin(), r->Data.end()));
    }
    std::vector<const Element*> All(const std::string& path) const {
        std::vector<const Element*> found;
        for (const Element& e : elements_)
            if (e.Path == path) found.push_back(&e);
        return found;
    }
    // Throws unless exactly one element has the path; the exception fails the test and reports the
    // count.
    const Element& One(const std::string& path) const {
        const auto found = All(path);
        if (found.size() != 1) throw std::runtime_error(std::to_string(found.size()) + " elements " + path);
        return *found[0];
    }
    std::vector<Element> elements_;
};

TEST_F(Manifest, IsAnApplicationManifestOfVersion1) {
    const Element& assembly = One("assembly");
    EXPECT_EQ(assembly.Attributes.at("manifestVersion"), "1.0");
    EXPECT_EQ(assembly.Attributes.at("xmlns"), "urn:schemas-microsoft-com:asm.v1");
}

TEST_F(Manifest, PerMonitorDpiAwareAndNoOtherSetting) {
    std::vector<std::string> settings;
    // The trailing slash in the prefix leaves windowsSettings itself out, so any setting besides
    // dpiAware fails the comparison.
    for (const Element& e : elements_)
        if (e.Path.starts_with("assembly/application/windowsSettings/")) settings.push_back(e.Path);
    EXPECT_EQ(settings, std::vector<std::string>{"assembly/application/windowsSettings/dpiAware"});
    EXPECT_EQ(One("assembly/application/windowsSettings/dpiAware").Text, "True/PM");
}

TEST_F(Manifest, DependsOnCommonControls6) {
    const Element& id = One("assembly/dependency/dependentAssembly/assemblyIdentity");
    const std::map<std::string, std::string> expected = {
        {"type", "win32"},      {"name", "Microsoft.Windows.Common-Controls"},
        {"version", "6.0.0.0"}, {"publicKeyToken", "6595b64144ccf1df"},
        {"language", "*"},      {"processorArchitecture", "*"},
    };
    // Comparing the whole map makes an extra or missing attribute fail as well.
    EXPECT_EQ(id.Attributes, expected);
}

TEST_F(Manifest, RunsAsInvokerWithoutUiAccess) {
    const Element& level = One("assembly/trustInfo/security/requestedPrivileges/requestedExecutionLevel");
    EXPECT_EQ(level.Attributes.at("level"), "asInvoker");
    EXPECT_EQ(level.Attributes.at("uiAccess"), "false");
}

TEST_F(Manifest, SupportsVistaTo10InOrder) {
    // All keeps document order, so the comparison checks the order of the supportedOS elements
    // too.
    std::vector<std::string> ids;
    for (const Element* e : All("assembly/compatibility/application/supportedOS"))
        ids.push_back(e->Attributes.at("Id"));
    EXPECT_EQ(ids, (std::vector<std::string>{
                       "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Vista
                       "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
                       "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
                       "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
                       "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10
                   }));
}

TEST_F(ResourceFile, MainIconGroupNamesOne16x16Image) {
    const Resource* group = Find(RtGroupIcon, {-1, "MAINICON"});
    ASSERT_NE(group, nullptr);
    const Bytes& g = group->Data;
    // A 6-byte header (reserved, type, count) and one 14-byte entry. The entry holds width,
    // height, colour count, reserved, planes, bit count, a 32-bit byte count and a 16-bit image
    // ID.
    ASSERT_EQ(g.size(), 6u + 14u);  // the header and one entry
    EXPECT_EQ(U16(g, 0), 0u);
    EXPECT_EQ(U16(g, 2), 1u);  // icons, not cursors
    EXPECT_EQ(U16(g, 4), 1u);
    EXPECT_EQ(g[6], 16);         // width
    EXPECT_EQ(g[7], 16);         // height
    EXPECT_EQ(U16(g, 10), 1u);   // planes
    EXPECT_EQ(U16(g, 12), 32u);  // bits per pixel
    // The byte count must equal the icon image entry's data size, and ID 1 is the name under which
    // that entry is looked up below.
    EXPECT_EQ(U32(g, 14), 1128u);
    EXPECT_EQ(U16(g, 18), 1u);  // the icon's ID
}

TEST_F(ResourceFile, MainIconImageIs32BitWithAlphaAndMask) {
    const Resource* icon = Find(RtIcon, {1, {}});
    ASSERT_NE(icon, nullptr);
    const Bytes& d = icon->Data;
    ASSERT_EQ(d.size(), 1128u);
    EXPECT_EQ(U32(d, 0), 40u);  // header size
    EXPECT_EQ(U32(d, 4), 16u);
    EXPECT_EQ(U32(d, 8), 32u);  // colour rows and mask rows
    EXPECT_EQ(U16(d, 12), 1u);
    EXPECT_EQ(U16(d, 14), 32u);
    EXPECT_EQ(U32(d, 16), 0u);  // uncompressed

    // Transparent where the mask shows the background, opaque enough elsewhere
    // to be seen: a mask that disagrees with the alpha channel draws wrongly
    // where the system ignores one of them.
    int transparent = 0, opaque = 0;
    // Colour data is 16 × 16 pixels of 4 bytes each, 1024 bytes after the 40-byte header, rows
    // from the bottom, with alpha in each pixel's fourth byte. The mask follows at 40 + 1024, one
    // bit per pixel, each 16-bit row padded to 4 bytes.
    for (int row = 0; row < 16; ++row) {
        // The row's two mask bytes go into the top half of a 32-bit value, so bit 31 - x is pixel
        // x. x = 0 is the top bit of the first byte, and x = 8 is the top bit of the second.
        const std::uint32_t maskRow = static_cast<std::uint32_t>(d[40 + 1024 + row * 4]) << 24 |
                                      static_cast<std::uint32_t>(d[40 + 1024 + row * 4 + 1]) << 16;
        for (int x = 0; x < 16; ++x) {
            const int alpha = d[40 + (row * 16 + x) * 4 + 3];
            const bool background = (maskRow >> (31 - x)) & 1;
            EXPECT_EQ(background, alpha == 0) << "row " << row << " (from the bottom), x " << x;
            (alpha == 0 ? transparent : opaque)++;
        }
        EXPECT_EQ(d[40 + 1024 + row * 4 + 2], 0) << "padding of mask row " << row;
        EXPECT_EQ(d[40 + 1024 + row * 4 + 3], 0) << "padding of mask row " << row;
    }
    EXPECT_GT(transparent, 0);
    EXPECT_GT(opaque, 0);
}

}  // namespace
