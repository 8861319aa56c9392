#pragma once
// What the Add/Edit dialog needs of the window that runs it: whether an
// account name is already in use. The main window answers from the account
// list; keeping it an interface lets the dialogs stay below the application.

class TAccountOwner {
public:
    // True when some entry's account name equals `account` byte for byte.
    virtual bool AccountExists(const char* account) const = 0;

protected:
    ~TAccountOwner() = default;
};
