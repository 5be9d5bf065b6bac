#include "services/save_command.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "services/test_bytes.h"
#include "test_support/temp_folder.h"

namespace tessmora::services {
namespace {

// Runs the save command with a dialog that answers at once through `answerFor`; returns its one reply.
CommandResult saveAnsweredBy(const CommandRequest& request, FileScope& scope,
                             const std::function<std::optional<std::string>(const SaveDialogOptions&)>& answerFor) {
    // Filled while save() is still running, because the dialog below answers synchronously. The
    // lambdas capture locals by reference and rely on that: an answer given later would write to a
    // dead variable.
    std::optional<CommandResult> reply;
    save(
        request, scope, [&](const SaveDialogOptions& options, SaveDialogAnswer answer) { answer(answerFor(options)); },
        [&](CommandResult result) { reply = std::move(result); });
    // A missing reply is recorded as a failure, yet the helper still returns an error result, so
    // the calling test can go on without reading an empty optional.
    EXPECT_TRUE(reply.has_value());
    return reply ? std::move(*reply) : std::unexpected("no reply");
}

TEST(ParseSaveArguments, ReadsTheStudiosOptions) {
    const auto options = parseSaveArguments(bytesOf(
        R"({"options":{"defaultPath":"tessmora-images.zip","filters":[{"name":"ZIP archive","extensions":["zip"]}]}})"));
    ASSERT_TRUE(options.has_value()) << options.error();
    EXPECT_EQ(options->defaultPath, "tessmora-images.zip");
    EXPECT_EQ(options->title, std::nullopt);
    EXPECT_EQ(options->canCreateDirectories, std::nullopt);
    ASSERT_EQ(options->filters.size(), 1u);
    EXPECT_EQ(options->filters[0].name, "ZIP archive");
    EXPECT_EQ(options->filters[0].extensions, std::vector<std::string>{"zip"});
}

// The order of filters and extensions matters beyond display: savePurpose looks at the first
// extension of the first filter.
TEST(ParseSaveArguments, ReadsTitleFolderCreationAndFiltersInOrder) {
    const auto options = parseSaveArguments(bytesOf(
        R"({"options":{"title":"Speichern","canCreateDirectories":true,"filters":[{"name":"Bilder","extensions":["jpg","jpeg"]},{"name":"PNG","extensions":["png"]}]}})"));
    ASSERT_TRUE(options.has_value()) << options.error();
    EXPECT_EQ(options->title, "Speichern");
    EXPECT_EQ(options->canCreateDirectories, true);
    ASSERT_EQ(options->filters.size(), 2u);
    EXPECT_EQ(options->filters[0].extensions, (std::vector<std::string>{"jpg", "jpeg"}));
    EXPECT_EQ(options->filters[1].name, "PNG");
}

// One body and whether it parses. `name` becomes part of the generated test's name, so it must be
// unique in the suite and hold only letters, digits or underscores.
struct ArgumentsCase {
    const char* name;
    std::string_view json;
    bool accepted;
};

class ParseSaveArgumentsCases : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(ParseSaveArgumentsCases, AcceptsDefaultsAndRefusesMalformedOptions) {
    const auto options = parseSaveArguments(bytesOf(GetParam().json));
    EXPECT_EQ(options.has_value(), GetParam().accepted);
    // Holds because the accepted bodies name no filters; an accepted case with filters would need
    // its own expectation.
    if (options) {
        EXPECT_TRUE(options->filters.empty());
    }
}

// The refusals come from different steps: "notJson" and "emptyBody" fail to parse, "notAnObject"
// and "optionsText" have the wrong shape, and the rest throw a json exception while fields are
// read, which becomes the error.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseSaveArgumentsCases,
    testing::Values(ArgumentsCase{"noOptions", "{}", true}, ArgumentsCase{"nullOptions", R"({"options":null})", true},
                    ArgumentsCase{"emptyOptions", R"({"options":{}})", true},
                    ArgumentsCase{"notJson", "options", false}, ArgumentsCase{"emptyBody", "", false},
                    ArgumentsCase{"notAnObject", "[]", false},
                    ArgumentsCase{"optionsText", R"({"options":"a.zip"})", false},
                    ArgumentsCase{"pathNumber", R"({"options":{"defaultPath":1}})", false},
                    ArgumentsCase{"filtersObject", R"({"options":{"filters":{}}})", false},
                    ArgumentsCase{"filterWithoutName", R"({"options":{"filters":[{"extensions":["zip"]}]}})", false},
                    ArgumentsCase{"extensionNumber", R"({"options":{"filters":[{"name":"a","extensions":[1]}]}})",
                                  false}),
    [](const auto& info) { return std::string(info.param.name); });

class DialogStartFor : public testing::Test {
  protected:
    // `folder` is constructed before this body runs, although it is declared below, so its path is
    // already usable here.
    DialogStartFor() { std::filesystem::create_directory(folder.path() / "exports"); }
    test_support::TempFolder folder;
};

TEST_F(DialogStartFor, OpensExistingFoldersAndSuggestsNames) {
    const std::string exports = (folder.path() / "exports").string();
    struct Case {
        std::string defaultPath;
        std::optional<std::filesystem::path> folder;
        std::optional<std::string> name;
    };
    // An existing folder is taken whole and suggests no name. "missing/out.zip" still yields its
    // folder, since dialogStartFor does not check that the parent exists. A bare name has no
    // parent and leaves the folder unset, and the empty path sets neither.
    const std::vector<Case> cases{
        {exports, exports, std::nullopt},
        {exports + "/out.zip", exports, "out.zip"},
        {(folder.path() / "missing" / "out.zip").string(), folder.path() / "missing", "out.zip"},
        {"tessmora-images.zip", std::nullopt, "tessmora-images.zip"},
        {"Caf\xC3\xA9-tessmora.webp", std::nullopt, "Caf\xC3\xA9-tessmora.webp"},
        {"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const DialogStart start = dialogStartFor(c.defaultPath);
        EXPECT_EQ(start.folder, c.folder) << c.defaultPath;
        EXPECT_EQ(start.suggestedName, c.name) << c.defaultPath;
    }
}

TEST_F(DialogStartFor, TheDefaultFolderIsTheOneUsedLastThenPicturesThenHome) {
    const auto exports = folder.path() / "exports";
    const auto pictures = folder.path() / "Pictures";
    std::filesystem::create_directory(pictures);
    const auto home = folder.path();
    // "a.zip" is never created: only the folder of the last chosen file has to exist.
    EXPECT_EQ(defaultSaveFolder(exports / "a.zip", pictures, home), exports);
    EXPECT_EQ(defaultSaveFolder(std::nullopt, pictures, home), pictures);
    // A folder removed since it was used, a Pictures folder the system names but that does not exist.
    EXPECT_EQ(defaultSaveFolder(folder.path() / "gone" / "a.zip", pictures, home), pictures);
    // "Bilder" is not created either, so the choice falls through to home.
    EXPECT_EQ(defaultSaveFolder(std::nullopt, folder.path() / "Bilder", home), home);
    EXPECT_EQ(defaultSaveFolder(std::nullopt, std::nullopt, home), home);
}

// The initialisers follow the field order of SaveDialogOptions: title, default path, filters,
// folder creation.
TEST(SaveDialogTitle, NamesWhatIsSavedUnlessThePageGaveATitle) {
    using dialogs::Language;
    const FileFilter zip{"ZIP", {"zip"}};
    const FileFilter webp{"WEBP", {"webp"}};
    EXPECT_EQ(saveDialogTitle({std::nullopt, "tessmora-images.zip", {zip}, std::nullopt}, Language::english),
              "Save ZIP archive");
    EXPECT_EQ(saveDialogTitle({std::nullopt, "tessmora-images.zip", {zip}, std::nullopt}, Language::german),
              "ZIP-Archiv speichern");
    EXPECT_EQ(saveDialogTitle({std::nullopt, "a-tessmora.webp", {webp}, std::nullopt}, Language::english),
              "Save image");
    EXPECT_EQ(saveDialogTitle({std::nullopt, "a-tessmora.webp", {webp}, std::nullopt}, Language::german),
              "Bild speichern");
    // Without filters the type comes from the name, and its capitals are lowered before the
    // comparison with "zip".
    EXPECT_EQ(saveDialogTitle({std::nullopt, "PHOTOS.ZIP", {}, std::nullopt}, Language::english), "Save ZIP archive");
    // The reverse case: no name at all, and the capitals are in the filter's extension.
    EXPECT_EQ(saveDialogTitle({std::nullopt, std::nullopt, {{"ZIP", {"ZIP"}}}, std::nullopt}, Language::english),
              "Save ZIP archive");
    EXPECT_EQ(saveDialogTitle({"Export", "tessmora-images.zip", {zip}, std::nullopt}, Language::german), "Export");
}

// save() reads only the body; the command name is set to make the request look complete.
CommandRequest saveRequest(std::string_view json) {
    CommandRequest request;
    request.command = std::string(commands::save);
    request.body = bytesOf(json);
    return request;
}

// Cancelling is a successful reply whose JSON body is null, not an error, so the page can tell it
// from a refusal.
TEST(SaveCommand, CancelledRepliesNullAndAllowsNothing) {
    test_support::TempFolder folder;
    FileScope scope;
    int shown = 0;
    const auto result = saveAnsweredBy(saveRequest(R"({"options":{"defaultPath":"a.zip"}})"), scope,
                                       [&](const SaveDialogOptions& options) {
                                           ++shown;
                                           EXPECT_EQ(options.defaultPath, "a.zip");
                                           return std::optional<std::string>();
                                       });
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(result->kind, CommandReply::Kind::json);
    EXPECT_EQ(result->body, "null");
    EXPECT_FALSE(scope.contains(folder.path() / "a.zip"));
}

TEST(SaveCommand, ChosenPathIsAllowedBeforeItIsReplied) {
    test_support::TempFolder folder;
    std::filesystem::create_directory(folder.path() / "real");
    std::filesystem::create_directory_symlink(folder.path() / "real", folder.path() / "linked");
    // The name holds a non-ASCII letter and quotation marks, so the reply must escape it
    // correctly, and the path runs through a symbolic link.
    const std::string chosen = (folder.path() / "linked" / "B\xC3\xBCro \"1\".zip").string();
    FileScope scope;
    const auto result = saveAnsweredBy(saveRequest("{}"), scope, [&](const SaveDialogOptions&) {
        // Checked while the dialog is up, so that finding the path in the scope afterwards can
        // only be the work of save().
        EXPECT_FALSE(scope.contains(chosen));
        return std::optional<std::string>(chosen);
    });
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(result->body, nlohmann::json(chosen).dump());
    EXPECT_TRUE(scope.contains(chosen));
    // The same file reached through the real folder counts as allowed too, although the user chose
    // it through the link.
    EXPECT_TRUE(scope.contains(folder.path() / "real" / "B\xC3\xBCro \"1\".zip"));
}

// The byte 0xFF never occurs in UTF-8. The refusal has to come before the path is added, so the
// scope must stay without it.
TEST(SaveCommand, RefusesAChosenPathThatIsNotUtf8) {
    FileScope scope;
    const auto result = saveAnsweredBy(
        saveRequest("{}"), scope, [](const SaveDialogOptions&) { return std::optional<std::string>("/tmp/\xFF.zip"); });
    ASSERT_FALSE(result.has_value());
    EXPECT_FALSE(scope.contains("/tmp/\xFF.zip"));
}

// Here the reply comes straight from save(), as the runner is never called.
TEST(SaveCommand, MalformedOptionsShowNoDialog) {
    FileScope scope;
    bool shown = false;
    const auto result = saveAnsweredBy(saveRequest("not json"), scope, [&](const SaveDialogOptions&) {
        shown = true;
        return std::optional<std::string>();
    });
    EXPECT_FALSE(result.has_value());
    EXPECT_FALSE(shown);
}

TEST(FilterPattern, ListsAnExtensionInAnyLetterCaseAndTakesPatternCharactersLiterally) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"jpg", "*.[jJ][pP][gG]"},    {"ZIP", "*.[zZ][iI][pP]"},     {"tar.gz", "*.[tT][aA][rR].[gG][zZ]"},
        {"a*b?", "*.[aA][*][bB][?]"}, {"[x]\\", "*.[[][xX][]][\\]"}, {"c++2", "*.[cC]++2"},
        {"\xc3\xa9", "*.\xc3\xa9"},
    };
    for (const auto& [extension, pattern] : cases) EXPECT_EQ(filterPattern(extension), pattern) << extension;
}

}  // namespace
}  // namespace tessmora::services
