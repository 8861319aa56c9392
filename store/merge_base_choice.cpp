#include "merge_base_choice.h"

#include "data_file.h"
#include "entry_digest.h"
#include "password_check.h"
#include "secret_buffer.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// An entry's identity in the choice: its account name and the keyed digest of
// its other three texts, under a key of this choice alone, so that no password
// is held in the clear beyond the entries themselves.
class EntryIds {
public:
    EntryIds() { DrawEntryDigestKey(Key.Span()); }

    // How many copies of each entry `entries` holds.
    std::unordered_map<std::string, long> Count(std::span<const TPassListEntry> entries) const {
        std::unordered_map<std::string, long> counts;
        counts.reserve(entries.size());
        for (const TPassListEntry& entry : entries) {
            const EntryDigest rest = RestDigest(Key.Span(), entry);
            std::string id(FieldText(entry.account));
            id.append(reinterpret_cast<const char*>(&rest), sizeof rest);
            ++counts[id];
        }
        return counts;
    }

    // An entry's account name and the keyed digest of its password alone: the
    // same entry after its user name or notes were edited.
    std::string NameAndPassword(const TPassListEntry& entry) const {
        const std::string_view password = FieldText(entry.password);
        const EntryDigest digest = KeyedDigest(
            Key.Span(), {reinterpret_cast<const std::uint8_t*>(password.data()), password.size()});
        std::string id(FieldText(entry.account));
        id.push_back('\0');
        id.append(reinterpret_cast<const char*>(&digest), sizeof digest);
        return id;
    }

private:
    SecretBuffer<EntryDigestKeySize, SecretMemory::Locked> Key;
};

using Counts = std::unordered_map<std::string, long>;

long CountOf(const Counts& counts, const std::string& id) {
    const auto found = counts.find(id);
    return found == counts.end() ? 0 : found->second;
}

// The step from `parent` to `child` shows in `u`: u holds at least as many
// copies as the child of what the step added, at most as many of what it removed.
bool Reflected(const Counts& parent, const Counts& child, const Counts& u) {
    for (const auto& [id, count] : child) {
        if (count > CountOf(parent, id) && CountOf(u, id) < count) {
            return false;
        }
    }
    for (const auto& [id, count] : parent) {
        const long left = CountOf(child, id);
        if (left < count && CountOf(u, id) > left) {
            return false;
        }
    }
    return true;
}

bool SharesAnEntry(const Counts& a, const Counts& b) {
    return std::any_of(a.begin(), a.end(),
                       [&](const auto& entry) { return CountOf(b, entry.first) > 0; });
}

// A link of a side's chain: the side itself, then its kept ancestors.
struct Link {
    ContentDigest Digest{};
    const KeptVersion* Kept = nullptr; // null for a side whose bytes are not kept
    const MergeSide* Side = nullptr;   // set when the link is one of the two sides
};

// The kept versions, by digest, and their openings with the passwords at
// hand: each is read at most twice (the header check, the entries) and
// unsealed at most once.
class VersionStore {
public:
    VersionStore(const FileVersions& versions, const MergeSide& one, const MergeSide& other)
        : Versions(versions), Kept(versions.List()), Passwords{one.Password, other.Password},
          One(&one), SamePassword(std::equal(one.Password.begin(), one.Password.end(),
                                             other.Password.begin())) {
        for (const KeptVersion& version : Kept) {
            ByDigest.emplace(version.Digest, &version);
        }
    }

    // Which password opens `side`'s file: its own (the first where both are one).
    std::size_t PasswordOf(const MergeSide& side) const {
        return &side == One || SamePassword ? 0 : 1;
    }

    const KeptVersion* Find(const ContentDigest& digest) const {
        const auto found = ByDigest.find(digest);
        return found == ByDigest.end() ? nullptr : found->second;
    }

    // Which password opens `version`; none when it cannot be read or opened.
    std::optional<std::size_t> Opener(const KeptVersion& version) {
        const auto known = Openers.find(version.Digest);
        if (known != Openers.end()) {
            return known->second;
        }
        std::optional<std::size_t> opener;
        DataFileImage image;
        if (Versions.Load(version, image)) {
            for (std::size_t i = 0; i < Passwords.size() && !opener; ++i) {
                SecretBuffer<MasterPasswordSize> password; // the check pads it in place
                std::memcpy(password.Data(), Passwords[i].data(), MasterPasswordSize);
                if (CheckPasswordIn(image.View(), version.FileName, password.Span()).IsMatch()) {
                    opener = i;
                }
            }
        }
        Openers.emplace(version.Digest, opener);
        return opener;
    }

    // The entries of `version`, which Opener found to open; false when it no
    // longer reads whole.
    bool Open(const KeptVersion& version, EntryBuffer& entries) {
        const std::optional<std::size_t> opener = Opener(version);
        DataFileImage image;
        if (!opener || !Versions.Load(version, image)) {
            return false;
        }
        const DataFileResult read =
            DecodeDataFile(image.View(), version.FileName, Passwords[*opener], entries);
        if (read.Outcome == DataFileOutcome::OutOfMemory) {
            throw std::bad_alloc();
        }
        return read.IsOk();
    }

private:
    const FileVersions& Versions;
    std::vector<KeptVersion> Kept;
    std::map<ContentDigest, const KeptVersion*> ByDigest;
    std::map<ContentDigest, std::optional<std::size_t>> Openers;
    std::vector<std::span<const char, MasterPasswordSize>> Passwords;
    const MergeSide* One;
    bool SamePassword;
};

// `side`, then its parents while they are kept and open (rule 1). The side
// that is the other one ends the chain too: its entries are known.
std::vector<Link> ChainOf(VersionStore& store, const MergeSide& side, const ContentDigest& digest,
                          const MergeSide& other, const ContentDigest& otherDigest) {
    std::vector<Link> chain{{digest, store.Find(digest), &side}};
    while (chain.back().Kept != nullptr && chain.back().Kept->Parent) {
        const ContentDigest parent = *chain.back().Kept->Parent;
        if (parent == otherDigest) {
            chain.push_back({parent, store.Find(parent), &other});
            break;
        }
        const KeptVersion* kept = store.Find(parent);
        const bool seen = std::any_of(chain.begin(), chain.end(),
                                      [&](const Link& link) { return link.Digest == parent; });
        if (kept == nullptr || seen || !store.Opener(*kept)) {
            break;
        }
        chain.push_back({parent, kept, nullptr});
    }
    return chain;
}

void CopyEntries(std::span<const TPassListEntry> from, EntryBuffer& to) {
    to = EntryBuffer(from.size());
    std::copy(from.begin(), from.end(), to.Data());
}

// The entries of a link: a side's as given, a kept version's unsealed.
bool EntriesOf(VersionStore& store, const Link& link, EntryBuffer& entries) {
    if (link.Side != nullptr) {
        CopyEntries(link.Side->Entries, entries);
        return true;
    }
    return store.Open(*link.Kept, entries);
}

// Which password opens a link: a side's own, a kept version's as found.
std::optional<std::size_t> OpenerOf(VersionStore& store, const Link& link) {
    if (link.Side != nullptr) {
        return store.PasswordOf(*link.Side);
    }
    return store.Opener(*link.Kept);
}

// Rule 2: the newest link of `a` that `b` holds too.
MergeBaseChoice SharedBase(VersionStore& store, const std::vector<Link>& a,
                           const std::vector<Link>& b) {
    MergeBaseChoice choice;
    for (const Link& link : a) {
        const bool shared = std::any_of(
            b.begin(), b.end(), [&](const Link& other) { return other.Digest == link.Digest; });
        if (shared && EntriesOf(store, link, choice.Entries)) {
            choice.How = MergeBaseFound::Shared;
            if (link.Kept != nullptr) {
                choice.Version = *link.Kept;
            }
            choice.Version.Digest = link.Digest;
            return choice;
        }
    }
    return {};
}

// U holds every entry of `version`, as many copies or more.
bool HoldsAll(const Counts& u, const Counts& version) {
    return std::all_of(version.begin(), version.end(),
                       [&](const auto& entry) { return CountOf(u, entry.first) >= entry.second; });
}

bool AddsAny(const Counts& parent, const Counts& child) {
    return std::any_of(child.begin(), child.end(), [&](const auto& entry) {
        return entry.second > CountOf(parent, entry.first);
    });
}

// The links of one chain opened once for both walks, from its root up as far
// as they open: their entries, and what the choice counts of them.
class ChainEntries {
public:
    ChainEntries(VersionStore& store, const EntryIds& ids, const std::vector<Link>& chain)
        : Store(store), Ids(ids), Chain(chain), Entries(chain.size()), Counted(chain.size()) {}

    // Opens the links from the root up to link `i`; false when one failed.
    bool Open(std::size_t i) {
        while (!Stuck && Opened > i) {
            if (!EntriesOf(Store, Chain[Opened - 1], Entries[Opened - 1])) {
                Stuck = true;
                break;
            }
            --Opened;
        }
        return Opened <= i;
    }
    // The lowest link opened once every link that opens is.
    std::size_t OpenAll() {
        if (!Chain.empty()) {
            static_cast<void>(Open(0)); // where it stops is what Opened says
        }
        return Opened;
    }
    // Of an opened link.
    std::span<const TPassListEntry> EntriesAt(std::size_t i) const { return Entries[i].View(); }
    const Counts& CountsAt(std::size_t i) {
        if (!Counted[i]) {
            Counted[i] = Ids.Count(Entries[i].View());
        }
        return *Counted[i];
    }
    // A candidate base: the link's entries, copied.
    MergeBaseChoice Choice(std::size_t i) const {
        MergeBaseChoice choice;
        choice.How = MergeBaseFound::Reflected;
        choice.Version = *Chain[i].Kept;
        CopyEntries(EntriesAt(i), choice.Entries);
        return choice;
    }

private:
    VersionStore& Store;
    const EntryIds& Ids;
    const std::vector<Link>& Chain;
    std::vector<EntryBuffer> Entries;
    std::vector<std::optional<Counts>> Counted;
    std::size_t Opened = Entries.size(); // links [Opened, size) are open
    bool Stuck = false;
};

// Rule 3: the newest link of `chain` (whose root must be kept) that `u`
// reflects, walking up from the root.
MergeBaseChoice ReflectedBase(VersionStore& store, const EntryIds& ids,
                              const std::vector<Link>& chain, ChainEntries& opened,
                              const MergeSide& u) {
    const std::size_t rootAt = chain.size() - 1;
    const Link& root = chain[rootAt];
    if (root.Kept == nullptr || u.ModifiedNs == 0) {
        return {};
    }
    const auto cameBefore = [&](const Link& link) { return link.Kept->RecordedNs <= u.ModifiedNs; };
    if (!cameBefore(root) || !opened.Open(rootAt)) {
        return {};
    }
    const Counts uCounts = ids.Count(u.Entries);
    const Counts* parent = &opened.CountsAt(rootAt);
    bool evidence = root.Kept->Parent ? HoldsAll(uCounts, *parent)
                                      : parent->empty() || SharesAnEntry(*parent, uCounts);
    if (root.Kept->Parent && !evidence) {
        return {};
    }
    std::size_t chosen = rootAt;
    const std::size_t uPassword = store.PasswordOf(u);
    std::optional<std::size_t> parentPassword = OpenerOf(store, root);
    for (std::size_t i = rootAt; i-- > 0;) {
        const Link& link = chain[i];
        if (link.Kept == nullptr || !cameBefore(link) || !opened.Open(i)) {
            break;
        }
        // A new master password shows in U only when U has it.
        const std::optional<std::size_t> password = OpenerOf(store, link);
        if (password != parentPassword && password != uPassword) {
            break;
        }
        const Counts& child = opened.CountsAt(i);
        if (!Reflected(*parent, child, uCounts)) {
            break;
        }
        parentPassword = password;
        evidence = evidence || AddsAny(*parent, child);
        chosen = i;
        parent = &child;
    }
    return evidence ? opened.Choice(chosen) : MergeBaseChoice();
}

// Rule 4: walking down from the newest link, the first plain save that gave
// the chain an account name it never had before, where `u` holds that entry
// or the same account with the same password (its user name or notes edited
// since). The chain is one line of saves, so a side that holds what a save
// first brought has seen every save before it too.
MergeBaseChoice EvidencedBase(const EntryIds& ids, const std::vector<Link>& chain,
                              ChainEntries& opened, const MergeSide& u) {
    if (chain.size() < 2 || u.ModifiedNs == 0) {
        return {};
    }
    // The names each opened link's elders held.
    const std::size_t first = opened.OpenAll();
    std::vector<std::set<std::string>> elderNames(chain.size());
    std::set<std::string> names;
    for (std::size_t i = chain.size(); i-- > first;) {
        elderNames[i] = names;
        for (const TPassListEntry& entry : opened.EntriesAt(i)) {
            names.emplace(FieldText(entry.account));
        }
    }
    std::set<std::string> held;
    for (const TPassListEntry& entry : u.Entries) {
        held.insert(ids.NameAndPassword(entry));
    }
    for (std::size_t i = first; i + 1 < chain.size(); ++i) {
        const Link& link = chain[i];
        if (link.Kept == nullptr || link.Kept->How != VersionHow::Saved ||
            link.Kept->RecordedNs > u.ModifiedNs) {
            continue;
        }
        const std::span<const TPassListEntry> entries = opened.EntriesAt(i);
        const bool evidence =
            std::any_of(entries.begin(), entries.end(), [&](const TPassListEntry& entry) {
                return elderNames[i].count(std::string(FieldText(entry.account))) == 0 &&
                       held.count(ids.NameAndPassword(entry)) > 0;
            });
        if (evidence) {
            return opened.Choice(i);
        }
    }
    return {};
}

// Whose master password opens the base `version`.
BaseUnder PasswordOfBase(VersionStore& store, const KeptVersion& version, const MergeSide& one,
                         const MergeSide& other) {
    const ContentDigest& digest = version.Digest;
    std::optional<std::size_t> opener;
    if (digest == DigestOfContent(one.File)) {
        opener = store.PasswordOf(one);
    } else if (digest == DigestOfContent(other.File)) {
        opener = store.PasswordOf(other);
    } else if (!version.FileName.empty()) {
        opener = store.Opener(version);
    }
    if (!opener) {
        return BaseUnder::NotKnown;
    }
    if (store.PasswordOf(other) == 0) {
        return BaseUnder::BothPasswords;
    }
    return *opener == 0 ? BaseUnder::FirstPassword : BaseUnder::SecondPassword;
}

// The newer of two choices, by the time their versions were recorded.
MergeBaseChoice Newer(MergeBaseChoice a, MergeBaseChoice b) {
    if (!b.Found() || (a.Found() && a.Version.RecordedNs >= b.Version.RecordedNs)) {
        return a;
    }
    return b;
}

} // namespace

MergeBaseChoice ChooseMergeBase(const FileVersions& versions, const MergeSide& one,
                                const MergeSide& other) {
    VersionStore store(versions, one, other);
    const ContentDigest oneDigest = DigestOfContent(one.File);
    const ContentDigest otherDigest = DigestOfContent(other.File);
    const std::vector<Link> oneChain = ChainOf(store, one, oneDigest, other, otherDigest);
    const std::vector<Link> otherChain = ChainOf(store, other, otherDigest, one, oneDigest);
    if (MergeBaseChoice shared = SharedBase(store, oneChain, otherChain); shared.Found()) {
        shared.Password = PasswordOfBase(store, shared.Version, one, other);
        return shared;
    }
    const EntryIds ids;
    ChainEntries oneOpened(store, ids, oneChain);
    ChainEntries otherOpened(store, ids, otherChain);
    MergeBaseChoice fromOne = Newer(ReflectedBase(store, ids, oneChain, oneOpened, other),
                                    EvidencedBase(ids, oneChain, oneOpened, other));
    MergeBaseChoice fromOther = Newer(ReflectedBase(store, ids, otherChain, otherOpened, one),
                                      EvidencedBase(ids, otherChain, otherOpened, one));
    MergeBaseChoice choice = Newer(std::move(fromOne), std::move(fromOther));
    if (choice.Found()) {
        choice.Password = PasswordOfBase(store, choice.Version, one, other);
    }
    return choice;
}
