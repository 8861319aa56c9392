// The note that says why an edit refused a character stands where it hides
// neither the edit nor the control Tab goes to next (with its label), and
// goes as soon as the focus moves on.

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "dialog.h"
#include "user_driver.h"

namespace {

struct TNoteCase {
    const char* Template;
    int Edit;
};

void PrintTo(const TNoteCase& c, std::ostream* out) {
    *out << c.Template << " " << c.Edit;
}

bool Overlap(const TViewRect& a, const TViewRect& b) {
    return a.X < b.X + b.Width && b.X < a.X + a.Width && a.Y < b.Y + b.Height &&
           b.Y < a.Y + a.Height;
}

// The pixels of a rectangle (window pixels) in a picture.
std::vector<unsigned> PixelsOf(const TViewPicture& picture, const TViewRect& rect) {
    std::vector<unsigned> pixels;
    const auto scale = [&](int value) { return static_cast<int>(value * picture.Ratio); };
    for (int y = scale(rect.Y); y < scale(rect.Y + rect.Height) && y < picture.Height; ++y) {
        for (int x = scale(rect.X); x < scale(rect.X + rect.Width) && x < picture.Width; ++x) {
            pixels.push_back(picture.At(x, y));
        }
    }
    return pixels;
}

// The control Tab goes to from this one, and what stands left of it on its row.
std::vector<TViewRect> NextControlAndItsLabel(const WindowView& view, int id) {
    const std::vector<int> order = view.TabOrder();
    const auto at = std::find(order.begin(), order.end(), id);
    if (at == order.end()) {
        ADD_FAILURE() << "control " << id << " is no tab stop";
        return {};
    }
    const TViewRect next =
        view.ControlRect(std::next(at) == order.end() ? order.front() : *std::next(at));
    std::vector<TViewRect> rects{next};
    for (const TViewRect& rect : view.ControlRects()) {
        if (rect.X + rect.Width <= next.X && rect.Y < next.Y + next.Height &&
            next.Y < rect.Y + rect.Height) {
            rects.push_back(rect);
        }
    }
    return rects;
}

class NotePlace : public ::testing::TestWithParam<TNoteCase> {};

TEST_P(NotePlace, HidesNeitherItsEditNorTheNextControlAndGoesWithTheFocus) {
    const TNoteCase& c = GetParam();
    UserDriver user;
    TDialog dialog(nullptr, c.Template);
    user.OnDialog(c.Template, [&](WindowView& view) {
        view.Type(c.Edit, "a");
        const TViewRect edit = view.ControlRect(c.Edit);
        const TViewPicture before = view.Picture();
        view.Type(c.Edit, "\xD0\xBF"); // п, which Windows-1252 has not
        ASSERT_NE(view.Note(), "");
        const TViewRect note = view.NoteRect();
        const TViewPicture after = view.Picture();
        EXPECT_FALSE(Overlap(note, edit)) << "the note covers its own edit";
        for (const TViewRect& control : NextControlAndItsLabel(view, c.Edit)) {
            EXPECT_FALSE(Overlap(note, control))
                << "the note at " << note.X << "," << note.Y << " " << note.Width << "x"
                << note.Height << " covers the control at " << control.X << "," << control.Y;
            EXPECT_EQ(PixelsOf(after, control), PixelsOf(before, control))
                << "the control at " << control.X << "," << control.Y << " changed";
        }
        view.Press("Tab");
        EXPECT_EQ(view.Note(), "") << "the focus moved on";
        view.Click(IDCANCEL);
    });
    dialog.Execute();
}

INSTANTIATE_TEST_SUITE_P(
    EveryEdit, NotePlace,
    ::testing::Values(TNoteCase{"DIALOG_WELCOME", 101}, TNoteCase{"DIALOG_WELCOME", 102},
                      TNoteCase{"DIALOG_ENTER_PASSWORD", 304},
                      TNoteCase{"DIALOG_CHANGE_PASSWORD", 302},
                      TNoteCase{"DIALOG_CHANGE_PASSWORD", 303}, TNoteCase{"DIALOG_ADDEDIT", 201},
                      TNoteCase{"DIALOG_ADDEDIT", 202}, TNoteCase{"DIALOG_ADDEDIT", 203},
                      TNoteCase{"DIALOG_ADDEDIT", 204}));

} // namespace
