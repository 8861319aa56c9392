#pragma once
// Response tables: per window class, a static table mapping commands and
// child notifications to member handlers. A class's table is searched before
// its base class's table, so a derived class overrides by listing the same ID.
//
//   const TResponseTable TMyDialog::Responses{&TDialog::Responses, {
//       EvCommand(101, &TMyDialog::AddEntry),
//       EvChildNotifyAllCodes(111, &TMyDialog::ListNotify),
//   }};

#include <functional>
#include <initializer_list>
#include <vector>

class TWindow;

struct TResponseEntry {
    enum class TKind {
        // A menu command, a button click (BN_CLICKED) or a key's default command.
        Command,
        // One notification code from one child control.
        ChildNotify,
        // Every notification code from one child control; the handler gets the code.
        ChildNotifyAllCodes,
    };
    TKind Kind;
    int Id;
    unsigned Code;
    std::function<void(TWindow&, unsigned code)> Handler;
};

class TResponseTable {
public:
    TResponseTable(const TResponseTable* base, std::initializer_list<TResponseEntry> entries)
        : Base(base), Entries(entries) {}

    // Runs the first handler for (id, code) in this table, else in the base
    // tables; false when no table has one.
    bool Dispatch(TWindow& window, int id, unsigned code) const;

private:
    const TResponseTable* Base;
    std::vector<TResponseEntry> Entries;
};

// Member handlers are bound to the class that names them; the window the table
// dispatches to is always of that class (the table is that class's own).
template <class T> TResponseEntry EvCommand(int id, void (T::*handler)()) {
    return {TResponseEntry::TKind::Command, id, 0,
            [handler](TWindow& window, unsigned) { (static_cast<T&>(window).*handler)(); }};
}

template <class T> TResponseEntry EvChildNotify(int id, unsigned code, void (T::*handler)()) {
    return {TResponseEntry::TKind::ChildNotify, id, code,
            [handler](TWindow& window, unsigned) { (static_cast<T&>(window).*handler)(); }};
}

template <class T> TResponseEntry EvChildNotifyAllCodes(int id, void (T::*handler)(unsigned)) {
    return {
        TResponseEntry::TKind::ChildNotifyAllCodes, id, 0,
        [handler](TWindow& window, unsigned code) { (static_cast<T&>(window).*handler)(code); }};
}
