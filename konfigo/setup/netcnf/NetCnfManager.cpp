/*
 * Runs the database tasks on the shared NetCnfManager: listing, saving, deleting, scanning
 * attachments, checking the card and loading a combination. A start function puts a task's state
 * to its first step, and NetRunTasks advances the tasks whose state is positive. A request goes
 * out in one step and its answer is read from Result() in a later one, so a step must not be
 * merged with the one that reads its answer. The save also drives the listing, by setting
 * viewer_init to 1 and waiting until it is 0 again. The tasks share the result, list_buffer and
 * record_buffer, so two of them at once would overwrite each other's answers.
 */
#include "konfigo/setup/netcnf/NetCnfManager.h"

#include <algorithm>
#include <cstdlib>

#include "host/kernel/Device.h"
#include "host/kernel/System.h"
#include "konfigo/shell/app/Main.h"

namespace konfigo {
namespace {

using host::netcnf::kAttachDev;
using host::netcnf::kAttachIfc;
using host::netcnf::ListEntryLayout;

// These two answers to a list request make the listing leave out the device that failed and start
// again; the second also decides the card check.
constexpr int kAnswerDamaged = host::netcnf::kDamagedDatabase;
constexpr int kAnswerOtherConsole = host::netcnf::kOtherConsole;
// The least number of slots in attach_dev_list, even when fewer combinations are listed.
constexpr size_t kAttachSlots = 4;

NetIf& If() { return NetInterface(); }

const char* TypeName(int type) { return type == kEntryEnv ? "ENV" : type == kEntryIfc ? "IFC" : "DEV"; }

// A type other than ENV and IFC means DEV, here as in TypeName and CountOf. The references let the
// list update fill whichever list its state number selects.
std::vector<NetCnfListEntry>& ListOf(NetCnfManager& m, int type) {
  return type == kEntryEnv ? m.env_list : type == kEntryIfc ? m.ifc_list : m.dev_list;
}
int& CountOf(NetCnfManager& m, int type) {
  return type == kEntryEnv ? m.env_menu_max : type == kEntryIfc ? m.ifc_menu_max : m.dev_menu_max;
}

/// A fresh block for `count` list entries; false when there is no room.
bool AllocateList(NetCnfManager& m, int count) {
  // The old block is let go before the new one is requested, so the two need not fit in memory
  // together. The list update and the card check both come here, and each drops the other's block.
  m.list_buffer = host::EeBuffer();
  m.list_buffer = host::EeBuffer(static_cast<size_t>(count) * ListEntryLayout::kSize);
  return static_cast<bool>(m.list_buffer);
}

// A kind without a mask bit gives 0, which removes nothing when the listing clears it from
// device_mask.
uint32_t MaskBit(int kind) {
  switch (kind) {
    case kKindCard:
      return host::netcnf::kMaskCard;
    case kKindHardDisk:
      return host::netcnf::kMaskHardDisk;
    case kKindHost:
      return host::netcnf::kMaskHost;
    default:
      return 0;
  }
}

// ---- List update: states 1-3 combinations, 4-6 interfaces, 7-9 devices, 10 the end.

void NetListUpdateStep(NetCnfManager& m) {
  host::Printf("viewer_init = %i\n", m.viewer_init);
  // State 10 only logs the three lists. Going back to 0 here is the signal that a waiting save
  // looks for.
  if (m.viewer_init == 10) {
    host::Printf("env_menu_max = %i\n", m.env_menu_max);
    for (const auto& e : m.env_list) host::Printf("\t%s, %s\n", e.sys_name.c_str(), e.usr_name.c_str());
    host::Printf("ifc_menu_max = %i\n", m.ifc_menu_max);
    for (const auto& e : m.ifc_list) host::Printf("\t%s, %s, %i\n", e.sys_name.c_str(), e.usr_name.c_str(), e.kind);
    host::Printf("dev_menu_max = %i\n", m.dev_menu_max);
    for (const auto& e : m.dev_list) host::Printf("\t%s, %s, %i\n", e.sys_name.c_str(), e.usr_name.c_str(), e.kind);
    m.viewer_init = 0;
    return;
  }
  // Three states belong to each type, so the entry types must be numbered 0, 1, 2 in the order
  // ENV, IFC, DEV. For example, viewer_init 5 gives type 1 (IFC), phase 1 (count has arrived) and
  // nextKind 7, the first DEV state. For DEV itself nextKind is 10, the end.
  const int type = (m.viewer_init - 1) / 3;
  const int phase = (m.viewer_init - 1) % 3;
  const int nextKind = 3 * (type + 1) + 1;
  auto& list = ListOf(m, type);
  int& count = CountOf(m, type);
  switch (phase) {
    case 0:
      // Cleared before the request, so that the next phase cannot take an earlier task's answer
      // for this count.
      If().ClearResult();
      If().GetCount(type, m.device_mask);
      ++m.viewer_init;
      break;
    case 1:
      count = If().Result();
      // Covers both an empty database and a negative error. The count keeps the value as answered,
      // so the menu maximum can be negative after a listing, and readers must test for less than 1
      // rather than for 0.
      if (count < 1) {
        list.clear();
        m.viewer_init = nextKind;
        break;
      }
      if (!AllocateList(m, count)) {
        // No entry can be read without its block, so none is counted: a count beyond the list would be read past it.
        list.clear();
        count = 0;
        m.viewer_init = nextKind;
        break;
      }
      // The module writes the entries into list_buffer, which therefore has to stay allocated
      // until the next phase has read them.
      If().GetList(m.list_buffer.Start(), count, type, m.device_mask);
      ++m.viewer_init;
      break;
    default: {
      // The answer is now that of GetList: the number of entries delivered, or an error if
      // negative.
      const int answer = If().Result();
      if (type == kEntryEnv) host::Printf("list_update -> env_menu_max=%d\n", count);
      // The block holds no more entries than were asked for.
      count = answer > 0 ? std::min(answer, count) : answer;
      if (type == kEntryEnv) host::Printf("list_update -> env_menu_max=%d\n", count);
      if (answer > 0) {
        list = NetIf::ReadList(m.list_buffer.Start(), count);
        m.viewer_init = nextKind;
        break;
      }
      list.clear();
      m.list_error_kind = If().FailedKind();
      // The device that failed is taken out of the mask and all three lists are read afresh, since
      // those already read may hold entries from it. If the card fails under the default mask, for
      // example, the second round asks the development host alone. The smaller mask stays in
      // device_mask, which the card check uses too.
      if (answer == kAnswerDamaged || answer == kAnswerOtherConsole) {
        m.device_mask &= ~MaskBit(m.list_error_kind);
        m.viewer_init = 1;
      } else {
        // For other failures only this type's list stays empty, and the listing goes on with the
        // next type.
        m.viewer_init = nextKind;
      }
      break;
    }
  }
}

// ---- Save: DEV, IFC, then the combination that attaches them.

/// The steps of a save. Each of the two sends follows its allocation, which the step counter relies on.
enum SaveStepNumber : int {
  kSaveLoadCombination = 1,
  kSaveReadCombination = 2,
  kSaveAllocateParts = 3,
  // The write steps must also directly follow the sends, because SendMerged adds one to the step:
  // 3, 4, 5 for the parts and 10, 11, 12 for the combination.
  kSaveSendParts = 4,
  kSaveWriteDev = 5,
  kSaveWriteIfc = 6,
  kSaveFreeParts = 7,
  kSaveRelist = 8,
  kSaveWaitForRelist = 9,
  kSaveAllocateCombination = 10,
  kSaveSendCombination = 11,
  kSaveWriteEnv = 12,
  kSaveEnvWritten = 13,
  kSaveFinish = 14,
  // Numbered last but run first: NetSaveStart enters here, and step 1 follows once the lists are
  // in.
  kSaveWaitForLists = 20,
};

// Ends the save with a negative step, which NetRunTasks no longer runs and NetSaveState reports,
// and turns the answer into a save_error. `release` is false when the caller has already freed the
// buffer, so that it is not freed twice.
void SaveFail(NetCnfManager& m, int answer, bool release = true) {
  if (release) If().FreeData(m.save_iop_buffer);
  m.save_step = kTaskFailed;
  host::Printf("r = %i\n", answer);
  m.save_error = answer == host::netcnf::kNoRoom   ? kSaveNoSpace
                 : answer == host::netcnf::kFailed ? kSaveModuleFailed
                                                   : kSaveOther;
}

// Second half of an allocation: the result of AllocData is the address of the block on the
// module's side, and 0 means that there is none. Nothing needs freeing in that case, so SaveFail
// is not used.
void SendMerged(NetCnfManager& m) {
  m.save_iop_buffer = static_cast<uint32_t>(If().Result());
  if (m.save_iop_buffer == 0) {
    m.save_step = kTaskFailed;
    m.save_error = kSaveOther;
    return;
  }
  // The merge has to come before SendData, since temp_data is the record that is sent. The parts
  // and the combination both pass through here, the latter after AttachSavedParts has changed
  // last_data.
  NetDataMerge(m.temp_data, m.last_data);
  host::Printf("last_data.attach_ifc = %s\n", std::string(m.last_data.Get(kAttachIfc)).c_str());
  host::Printf("last_data.attach_dev = %s\n", std::string(m.last_data.Get(kAttachDev)).c_str());
  host::Printf("temp_data.attach_ifc = %s\n", std::string(m.temp_data.Get(kAttachIfc)).c_str());
  host::Printf("temp_data.attach_dev = %s\n", std::string(m.temp_data.Get(kAttachDev)).c_str());
  // The transfer runs on after this call; WriteEntry uses the kept id to wait for its end.
  m.save_dma_id = If().SendData(m.temp_data, m.save_iop_buffer);
  ++m.save_step;
}

/// Edits the entry when its name is listed already, else adds it. False while the record is still on its way.
bool WriteEntry(NetCnfManager& m, int type, const std::string& name, const std::string& oldName, int kind,
                const std::vector<NetCnfListEntry>& list) {
  // The module must not be told to write the entry before the whole record has reached its buffer.
  // Returning false leaves the caller's step unchanged, so the check is repeated on the next pass.
  if (NetIf::DmaBusy(m.save_dma_id)) return false;
  If().ClearResult();
  // The new name decides, not the old one. If an interface was called "A" and is now "B", and "B"
  // is not listed, an entry "B" is added and "A" is left alone; if "B" is listed, the edit request
  // carries both names.
  if (Check4Exist(name, list)) {
    host::Printf("Editing New Combination Entry  %s\n", TypeName(type));
    If().EditEntry(m.save_iop_buffer, type, oldName, name, kind);
  } else {
    host::Printf("Adding New Combination Entry  %s\n", TypeName(type));
    If().AddEntry(m.save_iop_buffer, type, name, kind);
  }
  return true;
}

bool KnownKind(int kind) { return kind == kKindCard || kind == kKindHardDisk || kind == kKindHost; }

/// A combination saved again keeps the user names of the entries that it is attached to.
void ReadCombination(NetCnfManager& m) {
  const int answer = If().Result();
  host::Printf("result = %d\n", answer);
  if (answer >= 0) {
    m.temp_data2 = NetIf::ReadRecord(m.record_buffer.Start());
    // NetTranslateName tests the user name before the file name, so a name left from earlier could
    // match first and replace the file name. Emptied, they are filled from the files that the
    // combination attaches.
    m.ifc_usr_name.clear();
    m.dev_usr_name.clear();
    std::string ifcFile(m.temp_data2.Get(kAttachIfc)), devFile(m.temp_data2.Get(kAttachDev));
    host::Printf("temp_data2.attach_ifc = %s \n", ifcFile.c_str());
    host::Printf("temp_data2.attach_dev = %s \n", devFile.c_str());
    NetTranslateName(ifcFile, m.ifc_usr_name, m.ifc_list, kKindCard);
    NetTranslateName(devFile, m.dev_usr_name, m.dev_list, kKindCard);
    host::Printf("ifc_usr_name = %s \n", m.ifc_usr_name.c_str());
    host::Printf("dev_usr_name = %s \n", m.dev_usr_name.c_str());
    // Kept as the old names that the DEV and IFC writes pass to EditEntry.
    m.ifc_old_name = m.ifc_usr_name;
    m.dev_old_name = m.dev_usr_name;
  } else {
    // A failed load does not stop the save, which goes on with the names that the manager already
    // holds.
    host::Printf("ERROR\n");
  }
  m.save_step = kSaveAllocateParts;
}

/// Points the combination at the files that the database gave its IFC and DEV entries.
void AttachSavedParts(NetCnfManager& m) {
  // Both are emptied first, so a part whose name is not in the fresh lists leaves the combination
  // without an attachment instead of pointing at an old file.
  m.last_data.Set(kAttachIfc, "");
  m.last_data.Set(kAttachDev, "");
  std::string file;
  if (!m.ifc_list.empty() && NetTranslateName(file, m.ifc_usr_name, m.ifc_list, kKindCard) >= 0) {
    m.last_data.Set(kAttachIfc, file);
  }
  // The interface's file name must not remain: the device lookup would compare it with the
  // devices' file names too, and a match would overwrite dev_usr_name.
  file.clear();
  if (!m.dev_list.empty() && NetTranslateName(file, m.dev_usr_name, m.dev_list, kKindCard) >= 0) {
    m.last_data.Set(kAttachDev, file);
  }
}

// Requests a block for one record. The address arrives as the result, which SendMerged reads in
// the step that follows.
void AllocateRecord(NetCnfManager& m) {
  If().ClearResult();
  If().AllocData(NetCnfData::kSize);
  ++m.save_step;
}

// A new combination takes steps 20, 1, 3 to 14, and one saved again also takes step 2. DEV and IFC
// go first because the combination stores their file names, which are known only after the
// relisting. The last step sets kSaveDone.
void NetSaveStep(NetCnfManager& m) {
  switch (m.save_step) {
    case kSaveWaitForLists:
      if (m.viewer_init == 0) m.save_step = kSaveLoadCombination;
      break;
    case kSaveLoadCombination:
      if (m.new_combination) {
        m.save_step = kSaveAllocateParts;
        break;
      }
      If().ClearResult();
      If().LoadEntry(m.record_buffer.Start(), kEntryEnv, m.env_usr_name, m.env_kind);
      m.save_step = kSaveReadCombination;
      break;
    case kSaveReadCombination:
      ReadCombination(m);
      break;
    case kSaveAllocateParts:
      if (KnownKind(m.env_kind)) AllocateRecord(m);
      break;
    case kSaveAllocateCombination:
      if (m.env_kind != kKindCard) break;
      AttachSavedParts(m);
      AllocateRecord(m);
      break;
    case kSaveSendParts:
    case kSaveSendCombination:
      SendMerged(m);
      break;
    case kSaveWriteDev:
      if (WriteEntry(m, kEntryDev, m.dev_usr_name, m.dev_old_name, m.dev_kind, m.dev_list)) m.save_step = kSaveWriteIfc;
      break;
    case kSaveWriteIfc:
      // This is the answer to the DEV write of the step before. It must be checked before
      // WriteEntry clears the result for the IFC write.
      if (If().Result() < 0) return SaveFail(m, If().Result());
      if (WriteEntry(m, kEntryIfc, m.ifc_usr_name, m.ifc_old_name, m.ifc_kind, m.ifc_list))
        m.save_step = kSaveFreeParts;
      break;
    case kSaveFreeParts:
      if (If().Result() < 0) return SaveFail(m, If().Result());
      // The parts' block is given back before the combination's allocation overwrites
      // save_iop_buffer, which holds one address at a time.
      If().FreeData(m.save_iop_buffer);
      m.save_step = kSaveRelist;
      break;
    case kSaveRelist:
      // The lists are read again so that they contain the entries just written, with the file
      // names that AttachSavedParts looks up.
      m.viewer_init = 1;
      m.save_step = kSaveWaitForRelist;
      break;
    case kSaveWaitForRelist:
      if (m.viewer_init == 0) m.save_step = kSaveAllocateCombination;
      break;
    case kSaveWriteEnv:
      // The same name is passed as old and new, so a combination is edited under its own name and
      // never renamed here.
      if (WriteEntry(m, kEntryEnv, m.env_usr_name, m.env_usr_name, m.env_kind, m.env_list))
        m.save_step = kSaveEnvWritten;
      break;
    case kSaveEnvWritten: {
      const int answer = If().Result();
      // Freed whether the write succeeded or not, hence the false passed to SaveFail below.
      If().FreeData(m.save_iop_buffer);
      if (answer < 0) return SaveFail(m, answer, false);
      m.save_step = kSaveFinish;
      break;
    }
    case kSaveFinish:
      m.save_step = kSaveDone;
      break;
    default:
      break;
  }
}

// ---- Deleting

struct DeleteTask {
  // The member pointer names the state that a task uses, which lets one step function serve the
  // three kinds of entry.
  int type;
  int NetCnfManager::*flag;
  const char* name;
  const char* done;
  const char* failed;
};

// The step functions below pick their task by position, so the order DEV, IFC, ENV must be kept.
constexpr DeleteTask kDeleteTasks[] = {
    {kEntryDev, &NetCnfManager::net_dev_delete_flag, "net_dev_delete_flag",
     "net config files delete hardware completed\n", "Could not delete the hardware config files\n"},
    {kEntryIfc, &NetCnfManager::net_ifc_delete_flag, "net_ifc_delete_flag", "net config files delete isp completed\n",
     "Could not delete the isp config files\n"},
    {kEntryEnv, &NetCnfManager::net_env_delete_flag, "net_env_delete_flag",
     "net config files delete config combo completed\n", "Could not delete the config combo files\n"},
};

// State 1 sends the request and state 2 reads its answer. Success ends at 0 and failure at
// kTaskFailed. The list itself is not changed, so the deleted entry stays in it until the next
// listing.
void DeleteStep(NetCnfManager& m, const DeleteTask& task) {
  int& flag = m.*task.flag;
  host::Printf("%s = %d\n", task.name, flag);
  const auto& list = ListOf(m, task.type);
  if (flag == 1) {
    // The index was stored when the task was started and is checked against the list as it is now.
    // A bad index fails the task before any request is sent.
    if (m.delete_index < 0 || m.delete_index >= static_cast<int>(list.size())) {
      host::Printf("%s", task.failed);
      flag = kTaskFailed;
      return;
    }
    If().ClearResult();
    If().DeleteEntry(task.type, list[m.delete_index].usr_name, m.env_kind);
    flag = 2;
  } else if (If().Result() >= 0) {
    host::Printf("%s", task.done);
    flag = 0;
  } else {
    host::Printf("%s", task.failed);
    flag = kTaskFailed;
  }
}

void NetDeleteDevStep(NetCnfManager& m) { DeleteStep(m, kDeleteTasks[0]); }
void NetDeleteIfcStep(NetCnfManager& m) { DeleteStep(m, kDeleteTasks[1]); }
void NetDeleteEnvStep(NetCnfManager& m) { DeleteStep(m, kDeleteTasks[2]); }

// Delete-all always names the memory card's database, whichever list call failed last: the user agreed to lose the
// card's settings, and a database elsewhere whose listing failed, or the path of an earlier request, is not that.
void NetDeleteAllStep(NetCnfManager& m) {
  // Runs 1, 2, 3 and then kDeleteAllDone. Unlike the single deletions, success ends at a negative
  // value, so a caller has to compare with the constant and not just test the sign.
  host::Printf("delete_flag = %d\n", m.delete_flag);
  switch (m.delete_flag) {
    case 1:
      If().ClearResult();
      If().DeleteAll(kKindCard);
      m.delete_flag = 2;
      break;
    case 2:
      if (If().Result() >= 0) {
        host::Printf("net config files completed\n");
        m.delete_flag = 3;
      } else {
        host::Printf("Could not delete the net config files\n");
        m.delete_flag = kTaskFailed;
      }
      break;
    default:
      m.delete_flag = kDeleteAllDone;
      break;
  }
}

// Loads the listed combinations one after another and notes which device each attaches. State 1
// prepares, 2 requests a record, 3 reads it and 4 moves to the next.
void NetAttachScanStep(NetCnfManager& m) {
  switch (m.attach_scan_state) {
    case 1:
      m.attach_scan_index = 0;
      // Four slots, one for each combination that a card keeps, and one more for each further one found on it.
      m.attach_dev_list.assign(std::max(kAttachSlots, m.env_list.size()), std::string());
      // With nothing listed the scan is over at once, leaving only empty slots; state 2 would
      // index an empty list.
      m.attach_scan_state = m.env_list.empty() ? 0 : 2;
      break;
    case 2:
      If().ClearResult();
      If().LoadEntry(m.record_buffer.Start(), kEntryEnv, m.env_list[m.attach_scan_index].usr_name, m.env_kind);
      m.attach_scan_state = 3;
      break;
    case 3: {
      const int answer = If().Result();
      host::Printf("result = %d\n", answer);
      if (answer >= 0) {
        m.temp_data2 = NetIf::ReadRecord(m.record_buffer.Start());
        const std::string& name = m.env_list[m.attach_scan_index].usr_name;
        // The combination being edited: its list position and its device are remembered, and
        // NetCountDevUsers later compares the slots with that device.
        if (name == m.env_usr_name) {
          host::Printf("in here\n");
          m.devtodel = m.attach_scan_index;
          m.current_dev = m.temp_data2.Get(kAttachDev);
        }
        host::Printf("name=%s, envusrname=%s, devtodel=%d\n", name.c_str(), m.env_usr_name.c_str(), m.devtodel);
        m.attach_dev_list[m.attach_scan_index] = m.temp_data2.Get(kAttachDev);
      } else {
        // The slot stays empty and the scan continues, so one unreadable combination does not hide
        // the others.
        host::Printf("Could Not Load\n");
      }
      m.attach_scan_state = 4;
      break;
    }
    default:
      ++m.attach_scan_index;
      // With two combinations listed, index 1 leads back to state 2, and index 2 ends the scan
      // with 0.
      m.attach_scan_state = m.attach_scan_index >= static_cast<int>(m.env_list.size()) ? 0 : 2;
      break;
  }
}

// Finds out whether the database was made on another console. The result is 0 while the check
// runs, then -1 for such a database or 1 otherwise.
void NetCardCheckStep(NetCnfManager& m) {
  switch (m.card_check_state) {
    case 1:
      If().ClearResult();
      If().GetCount(kEntryEnv, m.device_mask);
      m.card_check_state = 2;
      break;
    case 2:
      m.env_test_max = If().Result();
      host::Printf("result = %d\n", m.env_test_max);
      // An empty or failed count, or no room for the block, skips the list request and ends with
      // the result 1.
      if (m.env_test_max < 1 || !AllocateList(m, m.env_test_max)) {
        m.card_check_state = 4;
        break;
      }
      If().GetList(m.list_buffer.Start(), m.env_test_max, kEntryEnv, m.device_mask);
      m.card_check_state = 3;
      break;
    case 3:
      m.env_test_max = If().Result();
      host::Printf("Checking for different MC config -> env_test_max = %d\n", m.env_test_max);
      // The verdict needs both the answer and an earlier listing without combinations. With
      // env_menu_max 0 this answer gives -1; with env_menu_max 2 the same answer gives 1.
      if (m.env_menu_max <= 0 && m.env_test_max == kAnswerOtherConsole) {
        m.card_check_result = -1;
        m.card_check_state = 0;
        break;
      }
      m.card_check_state = 4;
      break;
    default:
      m.card_check_result = 1;
      m.card_check_state = 0;
      break;
  }
}

void NetLoadEnvStep(NetCnfManager& m) {
  switch (m.load_env_state) {
    case 1:
      // Emptied before loading, so that a failed load does not leave the previous combination's
      // data to be used.
      NetDataClear(m.loaded_data);
      If().ClearResult();
      m.load_env_state = 2;
      break;
    case 2:
      If().LoadEntry(m.record_buffer.Start(), kEntryEnv, m.env_usr_name, m.env_kind);
      m.load_env_state = 3;
      break;
    default:
      if (If().Result() >= 0) {
        // The record is copied out of record_buffer here, because the save and the attach scan
        // load into the same buffer.
        m.loaded_data = NetIf::ReadRecord(m.record_buffer.Start());
        m.load_env_state = 0;
        m.cnf_on_card = 2;
      } else {
        m.load_env_state = kTaskFailed;
      }
      break;
  }
}

}  // namespace

// The same instance must come back on each call, since the tasks keep their whole progress in it
// between frames.
NetCnfManager& NetManager() { return host::Device<NetCnfManager>(); }

void NetListUpdateStart() { NetManager().viewer_init = 1; }
// Both are set together: the save waits in its first step until this listing has brought
// viewer_init back to 0, so its name checks use current lists.
void NetSaveStart() {
  NetManager().save_step = kSaveWaitForLists;
  NetManager().viewer_init = 1;
}
int NetSaveState() { return NetManager().save_step; }
void NetCardCheckStart() {
  NetManager().card_check_state = 1;
  // Reset so that a caller does not read the verdict of an earlier check while this one runs.
  NetManager().card_check_result = 0;
}
void Net_Delete_All() {
  host::Printf("Net_Delete_All()\n");
  NetManager().delete_flag = 1;
}
// The three deletions share delete_index, so a second one must not be started before the first has
// sent its request. The index refers to the list of the type being deleted.
void NetDeleteDevStart(int index) { NetManager().net_dev_delete_flag = 1, NetManager().delete_index = index; }
void NetDeleteIfcStart(int index) { NetManager().net_ifc_delete_flag = 1, NetManager().delete_index = index; }
void NetDeleteEnvStart(int index) { NetManager().net_env_delete_flag = 1, NetManager().delete_index = index; }
int NetDeleteDevState() { return NetManager().net_dev_delete_flag; }
int NetDeleteIfcState() { return NetManager().net_ifc_delete_flag; }
int NetDeleteEnvState() { return NetManager().net_env_delete_flag; }
void NetAttachScanStart() { NetManager().attach_scan_state = 1; }

// Polling this after the scan has ended logs the slots on each call, as 0 is both the idle and the
// finished state.
int NetAttachScanState() {
  NetCnfManager& m = NetManager();
  if (m.attach_scan_state == 0) {
    host::Printf("current_dev = %s\n", m.current_dev.c_str());
    for (size_t i = 0; i < m.attach_dev_list.size(); ++i) {
      host::Printf("attach_dev_list[%d] = %s\n", static_cast<int>(i), m.attach_dev_list[i].c_str());
    }
  }
  return m.attach_scan_state;
}

// Slots "d1", "d1", "", "" with current_dev "d1" give 2. An empty current_dev matches the empty
// slots instead.
int NetCountDevUsers() {
  const NetCnfManager& m = NetManager();
  return static_cast<int>(std::count(m.attach_dev_list.begin(), m.attach_dev_list.end(), m.current_dev));
}

void NetLoadEnvStart() {
  NetManager().load_env_state = 1;
  MainShowNetworkButtons(true);
}
int NetLoadEnvState() { return NetManager().load_env_state; }

void NetSetEnvName(std::string_view name) {
  // At most kTextSize - 1 characters are kept; a longer name is cut without notice.
  NetManager().env_usr_name = std::string(name.substr(0, host::netcnf::kTextSize - 1));
  host::Printf("ENV Name: %s\n", NetManager().env_usr_name.c_str());
}

void NetSetIfcName(std::string_view name) {
  NetManager().ifc_usr_name = std::string(name.substr(0, host::netcnf::kTextSize - 1));
  // The old name follows the new one, so an edit that comes next addresses the entry of this very
  // name.
  NetManager().ifc_old_name = NetManager().ifc_usr_name;
  host::Printf("IFC Name: %s\n", NetManager().ifc_usr_name.c_str());
}

// The first entry where either name matches wins, and within an entry the user name is tested
// first. A caller should therefore pass the name it wants filled as empty. On -1 both texts are
// unchanged.
int NetTranslateName(std::string& fileName, std::string& userName, const std::vector<NetCnfListEntry>& list, int kind) {
  for (size_t i = 0; i < list.size(); ++i) {
    const NetCnfListEntry& entry = list[i];
    // Entries of another kind are passed over but still counted, so the returned index is valid
    // for the whole list.
    if (entry.kind != kind) continue;
    if (userName == entry.usr_name) {
      fileName = entry.sys_name;
      return static_cast<int>(i);
    }
    if (fileName == entry.sys_name) {
      userName = entry.usr_name;
      return static_cast<int>(i);
    }
  }
  return -1;
}

bool Check4Exist(std::string_view name, const std::vector<NetCnfListEntry>& list) {
  const bool found = std::any_of(list.begin(), list.end(), [&](const NetCnfListEntry& entry) {
    // The kind compared is that of the combination being edited, also when the list holds
    // interfaces or devices.
    return entry.usr_name == name && entry.kind == NetManager().env_kind;
  });
  host::Printf("Check4Exist(): \"%s\" = %d\n", std::string(name).c_str(), found ? 1 : 0);
  return found;
}

void NetParseServerText(std::string_view text, uint32_t& address, int& port) {
  // Only the first 31 characters are looked at; a shorter or empty text is taken whole.
  text = text.substr(0, 31);
  int parts[5] = {};
  size_t position = 0;
  for (int i = 0; i < 5 && position <= text.size(); ++i) {
    // A colon ends a part only from the second part on; the first runs up to a dot.
    const size_t end = text.find_first_of(i == 0 ? "." : ".:", position);
    const std::string_view token =
        text.substr(position, end == std::string_view::npos ? std::string_view::npos : end - position);
    // A decimal number after any blanks, with its sign; whatever follows it is ignored.
    parts[i] = static_cast<int>(std::strtol(std::string(token).c_str(), nullptr, 10));
    if (end == std::string_view::npos) break;
    position = end + 1;
  }
  host::Printf("ip = %i %i %i %i\n", parts[0], parts[1], parts[2], parts[3]);
  address = static_cast<uint32_t>(parts[0]) * (1u << 24) + static_cast<uint32_t>(parts[1]) * (1u << 16) +
            static_cast<uint32_t>(parts[2]) * (1u << 8) + static_cast<uint32_t>(parts[3]);
  port = parts[4];
  host::Printf("address = %u port = %d\n", address, port);
}

// Zero and negative states are at rest, so a finished or failed task keeps its final value until
// it is started again.
void NetRunTasks() {
  NetCnfManager& m = NetManager();
  if (m.delete_flag > 0) NetDeleteAllStep(m);
  if (m.net_dev_delete_flag > 0) NetDeleteDevStep(m);
  if (m.net_ifc_delete_flag > 0) NetDeleteIfcStep(m);
  if (m.net_env_delete_flag > 0) NetDeleteEnvStep(m);
  if (m.save_step > 0) NetSaveStep(m);
  if (m.card_check_state > 0) NetCardCheckStep(m);
  if (m.load_env_state > 0) NetLoadEnvStep(m);
  if (m.attach_scan_state > 0) NetAttachScanStep(m);
  if (m.connect_state == ConnectState::kConnecting) NetConnectStep();
  // Comes after the save, so a listing that a save step requests begins in the same pass, while
  // its end is noticed by the save in the next pass.
  if (m.viewer_init > 0) NetListUpdateStep(m);
  if (m.hw_state != HardwareListStep::kIdle) NetHardwareListStep();
}

}  // namespace konfigo
