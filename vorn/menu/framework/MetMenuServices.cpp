/*
 * Holds the one shared service table, built on first use so that static initialisers can install
 * into it.
 */
#include "vorn/menu/framework/MetMenuServices.h"

MetMenuServices& MetServices() {
  static MetMenuServices services;
  return services;
}
