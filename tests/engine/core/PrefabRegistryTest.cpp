// Templates by name: a data file names a template and gets the one registered under that name; a name
// nobody registered is one line naming the file and the field, and nothing is built.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PrefabRegistry.h"
#include "engine/core/World.h"

namespace zemba {
namespace {

// The registry and the log are reached through static calls and outlast a test, so the fixture
// empties the log before each test and removes its template afterwards.
class PrefabRegistryTest : public ::testing::Test {
protected:
    PrefabRegistryTest() {
        Debug::SetEchoToStderr(false);
        Debug::Clear();
    }
    ~PrefabRegistryTest() override {
        PrefabRegistry::Unregister(NAME);
        Debug::SetEchoToStderr(true);
    }
    // The registered name is the same each time and the object's name differs, so instantiating
    // shows which registration won. The lambda keeps just the pointer, so the text must outlive
    // the template; the tests pass literals.
    static Prefab Named(const char* objectName) {
        return Prefab{NAME, [objectName] { return GameObject::Create(objectName); }};
    }
    static constexpr const char* NAME = "Registry Test Crate";
    World world;
};

TEST_F(PrefabRegistryTest, ANameGivesTheTemplateLastRegisteredUnderIt) {
    PrefabRegistry::Register(Named("first"));
    PrefabRegistry::Register(Named("second"));
    const Prefab* found = PrefabRegistry::Find(NAME, "scenes/test.json", "crates[0].template");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(Instantiate(*found)->name(), "second");
    EXPECT_EQ(Debug::Count(LogType::Warning), 0u);
}

// The same missing name is looked up twice. Without a file and field the result is a silent null;
// with them it is null plus one warning.
TEST_F(PrefabRegistryTest, AnUnknownNameIsOneLineNamingTheFileAndTheField) {
    EXPECT_EQ(PrefabRegistry::Find("Registry Test Nothing"), nullptr);
    EXPECT_EQ(Debug::Count(LogType::Warning), 0u) << "a plain look-up is quiet";
    EXPECT_EQ(PrefabRegistry::Find("Registry Test Nothing", "scenes/test.json", "crates[2].template"), nullptr);
    ASSERT_EQ(Debug::Count(LogType::Warning), 1u);
    const std::string line = Debug::Entries().back().text;
    EXPECT_NE(line.find("scenes/test.json: field 'crates[2].template'"), std::string::npos) << line;
    EXPECT_NE(line.find("'Registry Test Nothing'"), std::string::npos) << line;
}

// The fixture's destructor unregisters the name again, so removing an absent name has to be
// harmless.
TEST_F(PrefabRegistryTest, AnUnregisteredTemplateIsGone) {
    PrefabRegistry::Register(Named("crate"));
    PrefabRegistry::Unregister(NAME);
    EXPECT_EQ(PrefabRegistry::Find(NAME), nullptr);
}

}  // namespace
}  // namespace zemba
