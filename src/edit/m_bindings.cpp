// Key bindings: reading "bindings.cfg" from the installation folder and the user's differences from the
// home folder, writing those differences back, the exact and lax search that the input handler uses,
// and the working copy with which the preferences' key list edits the bindings.
#include "edit/m_keys.h"

#include "document/lib_util.h"
#include "document/m_config.h"
#include "document/main.h"
#include "edit/e_commands.h"
#include "document/m_ui_seam.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

// Two files are parsed into all_bindings, with install_binds taken as a copy between them, so the
// list in force can later be compared with what the installation supplied. Searching reads
// all_bindings, and saving writes only the entries by which it differs from install_binds. Editing
// by index works on pref_binds alone: M_CopyBindings has to fill it first, and its changes reach
// the searches only through M_ApplyBindings, which writes no file.
std::vector<binding_rec_t> all_bindings;
std::vector<binding_rec_t> install_binds;
std::vector<binding_rec_t> pref_binds;

enum
{
    MAX_BIND_WORDS = 24, // context, key, command and parameters; words past the parameters are ignored
};

// Indexed by the bind_context_e value, so the order must follow that enum. Both functions that
// read it keep to KCTX_Browser..KCTX_General.
static const char *const context_names[] = {
    nullptr, "browser", "render", "vertex", "thing", "sector", "line", "general",
};

// An edit mode without a case of its own, such as 2, gives KCTX_NONE.
bind_context_e M_ModeToKeyContext(int mode)
{
    switch (mode)
    {
    case 0: // things
        return KCTX_Thing;
    case 1: // linedefs
        return KCTX_Line;
    case 3: // vertices
        return KCTX_Vertex;
    case 4: // sectors
        return KCTX_Sector;
    default:
        return KCTX_NONE;
    }
}

bind_context_e M_ParseKeyContext(const char *name)
{
    for (int i = KCTX_Browser; i <= KCTX_General; i++)
        if (y_stricmp(name, context_names[i]) == 0) return (bind_context_e)i;
    return KCTX_NONE;
}

const char *M_KeyContextString(bind_context_e context)
{
    if (context >= KCTX_Browser && context <= KCTX_General) return context_names[context];
    return "INVALID";
}

// An empty parameter marks the end of the list for writing and display, while SameBinding compares
// every slot, so all of them are emptied and not just the first.
static void ClearParams(binding_rec_t &bind)
{
    for (int i = 0; i < MAX_BIND_PARAMS; i++)
        bind.param[i][0] = 0;
}

// Copies words into the parameters, each cut to 63 characters.
static void SetParams(binding_rec_t &bind, char **words, int count)
{
    // The binding may be a copy that still has parameters; without this, a new text with fewer
    // words would keep the old tail.
    ClearParams(bind);
    for (int i = 0; i < count && i < MAX_BIND_PARAMS; i++)
        snprintf(bind.param[i], MAX_BIND_LENGTH, "%s", words[i]);
}

// The whole key value is compared, modifier bits included, so a key with MOD_LAX and the same key
// without it are different entries.
static int FindExactKey(const std::vector<binding_rec_t> &list, keyval_t key, bind_context_e context)
{
    for (size_t i = 0; i < list.size(); i++)
        if (list[i].key == key && list[i].context == context) return (int)i;
    return -1;
}

//------------------------------------------------------------------------------------------------------
// Reading

static void ParseBindingLine(char **words, int count)
{
    // The caller has made sure of three words: context, key and command. Parameters start at
    // words[3].
    keyval_t key = M_ParseKeyString(words[1]);
    if (!key)
    {
        LogPrintf("bindings.cfg: cannot parse key name: %s\n", words[1]);
        return;
    }

    bind_context_e context = M_ParseKeyContext(words[0]);
    if (context == KCTX_NONE)
    {
        LogPrintf("bindings.cfg: unknown context: %s\n", words[0]);
        return;
    }

    // Tested before the command lookup, because UNBOUND is a marker by which the home file removes
    // a binding that the installation file made. If there is no such binding, the line has no
    // effect.
    if (y_stricmp(words[2], "UNBOUND") == 0)
    {
        int index = FindExactKey(all_bindings, key, context);
        if (index >= 0) all_bindings.erase(all_bindings.begin() + index);
        return;
    }

    const command_entry_t *cmd = FindEditorCommand(words[2]);
    if (!cmd)
    {
        LogPrintf("bindings.cfg: unknown function: %s\n", words[2]);
        return;
    }

    // A command whose req_context is KCTX_NONE may be bound in any context.
    if (cmd->req_context != KCTX_NONE && cmd->req_context != context)
    {
        LogPrintf("bindings.cfg: function '%s' in wrong context '%s'\n", words[2], words[0]);
        return;
    }

    binding_rec_t bind{};
    bind.key = key;
    bind.context = context;
    bind.cmd = cmd;
    SetParams(bind, words + 3, count - 3);

    // the newest binding of a key and context replaces the older one and goes to the end
    int index = FindExactKey(all_bindings, key, context);
    if (index >= 0) all_bindings.erase(all_bindings.begin() + index);

    all_bindings.push_back(bind);
}

// Adds to all_bindings without clearing it, which lets a second file override the first. A missing
// file is fatal only when required; otherwise the list stays as it is.
void M_ParseBindingsFile(const char *path, bool required)
{
    FILE *fp = fopen(path, "r");
    if (!fp)
    {
        if (required) FatalError("Missing key bindings file:\n\n%s\n", path);
        return;
    }

    LogPrintf("Reading key bindings from: %s\n", path);

    static char line[2048];
    while (M_ReadTextLine(line, sizeof(line), fp))
    {
        char *words[MAX_BIND_WORDS] = {};
        int count = M_ParseLine(line, words, MAX_BIND_WORDS, 2 /* keep quotes */);

        if (count == 0) continue;

        if (count < 3)
            LogPrintf("Syntax error in bindings: %s\n", line);
        else
            ParseBindingLine(words, count);

        // A negative count also ends up in the syntax error branch, but only a positive one has
        // words to free. Freeing them here is possible because SetParams copied the parameters.
        if (count > 0) M_FreeLine(words, count);
    }

    fclose(fp);
}

void M_LoadBindings()
{
    all_bindings.clear();

    std::string path = install_dir + "/bindings.cfg";
    M_ParseBindingsFile(path.c_str(), true);

    // Must stand between the two reads. Taken after the home file, the user's own bindings would
    // count as defaults, and M_SaveBindings would find no differences to write.
    install_binds = all_bindings;

    path = home_dir + "/bindings.cfg";
    M_ParseBindingsFile(path.c_str(), false);
}

//------------------------------------------------------------------------------------------------------
// Writing

static bool SameBinding(const binding_rec_t &a, const binding_rec_t &b)
{
    // The conflict mark is left out because it is display state. Parameters are compared with
    // case, unlike in the sorting below, so a change of case alone still counts as a difference to
    // save.
    if (a.key != b.key || a.context != b.context || a.cmd != b.cmd) return false;
    for (int i = 0; i < MAX_BIND_PARAMS; i++)
        if (strcmp(a.param[i], b.param[i]) != 0) return false;
    return true;
}

static bool HasSameBinding(const std::vector<binding_rec_t> &list, const binding_rec_t &bind)
{
    for (const binding_rec_t &other : list)
        if (SameBinding(other, bind)) return true;
    return false;
}

static void WriteBinding(FILE *fp, const binding_rec_t &bind)
{
    // A parameter with a control character (a tab or newline) would split the line or start another.
    for (int i = 0; i < MAX_BIND_PARAMS && bind.param[i][0]; i++)
        for (const char *p = bind.param[i]; *p; p++)
            if ((unsigned char)*p < 32 || *p == 127)
            {
                LogPrintf("WARNING: binding of %s has a control character, not written\n", bind.cmd->name);
                return;
            }
    fprintf(fp, "%s\t%s\t%s", M_KeyContextString(bind.context), M_KeyToString(bind.key), bind.cmd->name);
    // Parameters go out as stored. The parser was told to keep quotes, so a quoted parameter is
    // written with its quotes and reads back as one word.
    for (int i = 0; i < MAX_BIND_PARAMS && bind.param[i][0]; i++)
        fprintf(fp, "\t%s", bind.param[i]);
    fprintf(fp, "\n");
}

void M_SaveBindings()
{
    std::string path = home_dir + "/bindings.cfg";

    // Opening for writing empties the old file, so with no differences left only the two header
    // lines remain and earlier overrides are gone.
    FILE *fp = fopen(path.c_str(), "w");
    if (!fp)
    {
        LogPrintf("Failed to save key bindings to: %s\n", path.c_str());
        Dialog_Notify("Warning: failed to save key bindings\n(filename: %s)", path.c_str());
        return;
    }

    LogPrintf("Writing key bindings to: %s\n", path.c_str());

    fprintf(fp, "# Varnel key bindings (local)\n");
    fprintf(fp, "# vi:ts=16:noexpandtab\n\n");

    for (int ctx = KCTX_Browser; ctx <= KCTX_General; ctx++)
    {
        int written = 0;

        for (const binding_rec_t &bind : all_bindings)
        {
            // An override is written when no identical installation binding exists. If the
            // installation binds a key to one command and the user binds it to another, this line
            // is enough, since reading it back replaces the older entry.
            if (bind.context != ctx || HasSameBinding(install_binds, bind)) continue;
            WriteBinding(fp, bind);
            written++;
        }

        for (const binding_rec_t &bind : install_binds)
        {
            // Only a key that has no binding left in its context needs UNBOUND; a rebound key is
            // found in all_bindings and skipped, as the loop above has dealt with it.
            if (bind.context != ctx || FindExactKey(all_bindings, bind.key, bind.context) >= 0) continue;
            fprintf(fp, "%s\t%s\tUNBOUND\n", M_KeyContextString(bind.context), M_KeyToString(bind.key));
            written++;
        }

        if (written > 0) fprintf(fp, "\n");
    }

    // a full disk must not pass for a saved file
    bool failed = ferror(fp) != 0;
    // fclose flushes the last buffered text, so a write error may first show here. ferror has to
    // be asked before it, as fp may not be used afterwards.
    if (fclose(fp) != 0) failed = true;

    if (failed)
    {
        LogPrintf("Failed to save key bindings to: %s\n", path.c_str());
        Dialog_Notify("Warning: failed to save key bindings\n(filename: %s)", path.c_str());
    }
}

//------------------------------------------------------------------------------------------------------
// Searching

int FindBinding(keyval_t key, bind_context_e context, bool lax)
{
    // A lax match ignores Shift and Ctrl but still compares the other modifiers: a lax binding of
    // a key is found for Ctrl+Shift with that key, but not for Alt with it.
    const keyval_t lax_mask = ~(keyval_t)(MOD_LAX | MOD_SHIFT | MOD_CTRL);

    for (size_t i = 0; i < all_bindings.size(); i++)
    {
        const binding_rec_t &bind = all_bindings[i];
        if (bind.context != context) continue;

        bool bind_lax = (bind.key & MOD_LAX) != 0;
        // Each call looks at one kind of binding only, so a caller that wants an exact match first
        // and a lax one as fallback has to search twice.
        if (bind_lax != lax) continue;

        if (lax ? (bind.key & lax_mask) == (key & lax_mask) : bind.key == key) return (int)i;
    }
    return -1;
}

bool M_IsKeyBound(keyval_t key, bind_context_e context)
{
    return FindExactKey(all_bindings, key, context) >= 0;
}

//------------------------------------------------------------------------------------------------------
// The preferences' working copy

#define CHECK_PREF_INDEX(index) SYS_ASSERT(0 <= index && index < (int)pref_binds.size())

// Holds the text that the functions below return as their error; it is valid until the next call
// of BindError.
static char bind_error[1024];

static const char *BindError(const char *fmt, ...) VARNEL_PRINTF(1, 2);

static const char *BindError(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(bind_error, sizeof(bind_error), fmt, ap);
    va_end(ap);
    return bind_error;
}

// Fills the command and parameters of bind (whose key and context are set) from a function text.
static const char *ParseFunctionText(binding_rec_t &bind, const char *func_str)
{
    char buffer[600];
    snprintf(buffer, sizeof(buffer), "%s", func_str);

    // Makes the form shown by M_StringForFunc acceptable as input: "Name: 1,2" becomes the words
    // Name, 1 and 2. The replacement also happens inside quotes.
    for (char *p = buffer; *p; p++)
        if (*p == ',' || *p == ':') *p = ' ';

    char *words[MAX_BIND_WORDS] = {};
    int count = M_ParseLine(buffer, words, MAX_BIND_WORDS, 2 /* keep quotes */);
    if (count <= 0) return BindError("Missing function name");

    // Errors are kept here instead of returned at once, so that the words are freed on every path.
    // bind is changed only in the branch that succeeds.
    const char *result = nullptr;
    const command_entry_t *cmd = FindEditorCommand(words[0]);

    if (!cmd)
    {
        result = BindError("Unknown function name: %s", words[0]);
    }
    else if (cmd->req_context != KCTX_NONE && cmd->req_context != bind.context)
    {
        // Copied because y_strupr changes its argument in place, and the context names are
        // constant strings.
        char mode_name[32];
        snprintf(mode_name, sizeof(mode_name), "%s", M_KeyContextString(cmd->req_context));
        y_strupr(mode_name);
        result = BindError("%s can only be used in %s mode", words[0], mode_name);
    }
    else
    {
        bind.cmd = cmd;
        SetParams(bind, words + 1, count - 1);
    }

    // BindError has already formatted words[0] into its own buffer, so the message outlives the
    // words.
    M_FreeLine(words, count);
    return result;
}

// Discards any edits in the working copy. With defaults set, the installation's bindings are only
// loaded for editing and are not yet in force.
void M_CopyBindings(bool defaults)
{
    pref_binds = defaults ? install_binds : all_bindings;
}

// The working copy may hold the same key and context twice, since adding and changing do not
// refuse it. FindBinding then takes whichever stands first.
void M_ApplyBindings()
{
    all_bindings = pref_binds;
}

int M_NumBindings()
{
    return (int)pref_binds.size();
}

// The result lies in a static buffer that the next call overwrites. Each parameter is cut to 30
// characters, so the text is for display and may not give back the full binding when parsed.
const char *M_StringForFunc(int index)
{
    CHECK_PREF_INDEX(index);
    const binding_rec_t &bind = pref_binds[index];

    static char buffer[1024];
    std::string text = bind.cmd->name;

    for (int i = 0; i < MAX_BIND_PARAMS && bind.param[i][0]; i++)
    {
        text += (i == 0) ? ": " : " ";
        text += std::string(bind.param[i]).substr(0, 30);
    }

    snprintf(buffer, sizeof(buffer), "%s", text.c_str());
    return buffer;
}

const char *M_StringForBinding(int index, bool awaiting_key)
{
    CHECK_PREF_INDEX(index);
    const binding_rec_t &bind = pref_binds[index];

    int base = KeyBase(bind.key);
    const char *mod_word = "";
    char key_name[200];
    snprintf(key_name, sizeof(key_name), "%s", KeyBaseName(base));

    // Shift alone with a letter is shown as the capital, so Shift and "a" give "A". The test base
    // < 127 comes before isalpha, which is undefined for values outside the unsigned char range.
    // Otherwise the chain shows a single modifier, the first that fits: Ctrl+Shift appears as
    // CTRL.
    if ((bind.key & MOD_ALL_MASK) == MOD_SHIFT && base < 127 && isalpha(base))
        snprintf(key_name, sizeof(key_name), "%c", toupper(base));
    else if (bind.key & MOD_CTRL)
        mod_word = "CTRL ";
    else if (bind.key & MOD_META)
        mod_word = "META ";
    else if (bind.key & MOD_ALT)
        mod_word = "ALT ";
    else if (bind.key & MOD_SHIFT)
        mod_word = "SHIFT ";
    else if (bind.key & MOD_LAX)
        mod_word = "LAX ";

    if (awaiting_key)
    {
        mod_word = "<?";
        snprintf(key_name, sizeof(key_name), "?\?>");
    }

    const char *ctx_name = (bind.context == KCTX_Render) ? "3D view" : M_KeyContextString(bind.context);

    // copied first: the function text shares no buffer with the row, but keep it obvious
    std::string func = M_StringForFunc(index);

    static char buffer[300];
    // Fixed columns: 6 for the modifier, 10 for the key, 9 for the context and at most 32 for the
    // function, with longer texts cut. The conflict prefix comes in front of them.
    snprintf(buffer, sizeof(buffer), "%s%6.6s%-10.10s %-9.9s %.32s", bind.conflict ? "@C1" : "", mod_word,
             key_name, ctx_name, func.c_str());
    return buffer;
}

void M_GetBindingInfo(int index, keyval_t *key, bind_context_e *context)
{
    CHECK_PREF_INDEX(index);
    *key = pref_binds[index].key;
    *context = pref_binds[index].context;
}

void M_ChangeBindingKey(int index, keyval_t key)
{
    CHECK_PREF_INDEX(index);
    // Zero is what M_ParseKeyString gives for an unreadable key name, so it cannot stand for a
    // real key. Conflict marks are not updated here; M_DetectConflictingBinds does that.
    SYS_ASSERT(key != 0);
    pref_binds[index].key = key;
}

// Returns null on success, else the error text held in bind_error.
const char *M_SetLocalBinding(int index, keyval_t key, bind_context_e context, const char *func_str)
{
    CHECK_PREF_INDEX(index);
    binding_rec_t &bind = pref_binds[index];

    // parsed into a copy so that a refused text leaves the whole binding as it was, key and context too
    binding_rec_t temp = bind;
    temp.key = key;
    temp.context = context;
    const char *err = ParseFunctionText(temp, func_str);
    if (err) return err;

    bind = temp;
    return nullptr;
}

const char *M_AddLocalBinding(int after, keyval_t key, bind_context_e context, const char *func_str)
{
    int index = after;
    SYS_ASSERT(index < (int)pref_binds.size());

    binding_rec_t bind{};
    bind.key = key;
    bind.context = context;

    const char *err = ParseFunctionText(bind, func_str);
    if (err) return err;

    // A negative position appends; otherwise the new row follows the given one, so after = 2 puts
    // it at index 3. Parsing comes first, so a refused text adds no row.
    if (after < 0)
        pref_binds.push_back(bind);
    else
        pref_binds.insert(pref_binds.begin() + after + 1, bind);
    return nullptr;
}

// Rows behind the deleted one move down by one, so indices kept from before must be adjusted.
void M_DeleteLocalBinding(int index)
{
    CHECK_PREF_INDEX(index);
    pref_binds.erase(pref_binds.begin() + index);
}

bool M_IsBindingFuncValid(bind_context_e context, const char *func_str)
{
    // A throwaway binding takes the result. Its key stays 0, which does no harm because
    // ParseFunctionText looks only at the context.
    binding_rec_t temp{};
    temp.context = context;
    return ParseFunctionText(temp, func_str) == nullptr;
}

void M_DetectConflictingBinds()
{
    // Marks from an earlier run would otherwise stay on rows whose key has since been changed.
    for (binding_rec_t &bind : pref_binds)
        bind.conflict = false;

    // sorted by context and then key, so that equal pairs are neighbours wherever they stood
    std::vector<binding_rec_t> sorted = pref_binds;
    std::sort(sorted.begin(), sorted.end(),
              [](const binding_rec_t &a, const binding_rec_t &b)
              {
                  if (a.context != b.context) return a.context < b.context;
                  return a.key < b.key;
              });

    for (size_t i = 1; i < sorted.size(); i++)
    {
        // Command and parameters play no part: two rows with the same key and context conflict
        // even if they do the same thing. All rows of such a group are marked, not only the later
        // ones.
        if (sorted[i].key != sorted[i - 1].key || sorted[i].context != sorted[i - 1].context) continue;

        for (binding_rec_t &bind : pref_binds)
            if (bind.key == sorted[i].key && bind.context == sorted[i].context) bind.conflict = true;
    }
}

static int CompareParams(const binding_rec_t &a, const binding_rec_t &b)
{
    for (int i = 0; i < MAX_BIND_PARAMS; i++)
    {
        // Compared as text without regard to case, so "10" sorts before "9".
        int cmp = y_stricmp(a.param[i], b.param[i]);
        if (cmp != 0) return cmp;
    }
    return 0;
}

// The later comparisons break ties, because std::sort does not keep equal rows in their earlier
// order.
static int CompareByKey(const binding_rec_t &a, const binding_rec_t &b)
{
    int cmp = KeyCompare(a.key, b.key);
    if (cmp == 0) cmp = y_stricmp(a.cmd->name, b.cmd->name);
    if (cmp == 0) cmp = CompareParams(a, b);
    if (cmp == 0) cmp = (int)a.context - (int)b.context;
    return cmp;
}

static int CompareByFunc(const binding_rec_t &a, const binding_rec_t &b)
{
    int cmp = y_stricmp(a.cmd->name, b.cmd->name);
    if (cmp == 0) cmp = CompareParams(a, b);
    if (cmp == 0) cmp = KeyCompare(a.key, b.key);
    if (cmp == 0) cmp = (int)a.context - (int)b.context;
    return cmp;
}

// 'c' sorts by context, 'f' by function, and any other letter by key. Rows move, so indices
// obtained before the call no longer name the same bindings.
void M_SortBindings(char column, bool reverse)
{
    std::sort(pref_binds.begin(), pref_binds.end(),
              [column](const binding_rec_t &a, const binding_rec_t &b)
              {
                  int cmp;
                  if (column == 'c')
                  {
                      cmp = (int)a.context - (int)b.context;
                      if (cmp == 0) cmp = CompareByKey(a, b);
                  }
                  else if (column == 'f')
                      cmp = CompareByFunc(a, b);
                  else
                      cmp = CompareByKey(a, b);
                  // Must be strictly less: std::sort requires that a row never comes before its
                  // equal.
                  return cmp < 0;
              });

    // Reversing the finished list turns the tie-breaks round too, so the result is the exact
    // mirror of the forward order.
    if (reverse) std::reverse(pref_binds.begin(), pref_binds.end());
}
