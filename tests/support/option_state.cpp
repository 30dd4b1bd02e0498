/*
 * Copies the current value of every variable in the option table and writes the copies back on
 * Restore or destruction. Both passes walk config_options in the same order, up to the entry whose
 * long_name is null, so the two must see the same table. Restoring leaves the copies untouched and
 * can be repeated.
 */
#include "support/option_state.h"

#include "document/m_config.h"
#include "document/m_log.h"

OptionState::OptionState()
{
    for (const config_option_t *opt = config_options; opt->long_name; opt++)
    {
        saved_t s{};
        switch (opt->type)
        {
        case OPTT_BOOL:
            s.b = *(bool *)opt->var;
            break;
        case OPTT_INT:
            s.i = *(int *)opt->var;
            break;
        case OPTT_COLOR:
            s.c = *(uint32_t *)opt->var;
            break;
        case OPTT_STRING:
            s.s = *(std::string *)opt->var;
            break;
        case OPTT_STRING_LIST:
            s.list = *(std::vector<std::string> *)opt->var;
            break;
        }
        // Pushed for each entry whatever its type, so that the k-th copy belongs to the k-th
        // option.
        saved_.push_back(s);
    }
}

OptionState::~OptionState()
{
    Restore();
}

void OptionState::Restore() const
{
    size_t k = 0;
    for (const config_option_t *opt = config_options; opt->long_name; opt++, k++)
    {
        const saved_t &s = saved_[k];
        switch (opt->type)
        {
        case OPTT_BOOL:
            *(bool *)opt->var = s.b;
            break;
        case OPTT_INT:
            *(int *)opt->var = s.i;
            break;
        case OPTT_COLOR:
            *(uint32_t *)opt->var = s.c;
            break;
        case OPTT_STRING:
            *(std::string *)opt->var = s.s;
            break;
        case OPTT_STRING_LIST:
            *(std::vector<std::string> *)opt->var = s.list;
            break;
        }
    }
}

// A count equal to LogKeptCount() gives an empty string.
std::string LogLinesSince(int count)
{
    std::string all;
    for (int i = count; i < LogKeptCount(); i++)
        all += LogKeptLine(i);
    return all;
}
