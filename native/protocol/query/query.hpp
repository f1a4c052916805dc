// The query algebra: plans of operators, their predicates and literal values.
//
// A plan is decoded, checked for form and type, held as a canonical tree and
// written back; nothing here executes an operator or evaluates a predicate.
// Operator and predicate bodies are struct variants: map or sequence form, keys
// by name or position, keys that name no field skipped.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::query {

extern const codec::Type t_literal_value;       // LiteralValue: Str(text) | Num(f64) | Bool(bool)
extern const codec::Type t_literal_value_list;  // list of LiteralValue
extern const codec::Type t_predicate;           // Predicate
extern const codec::Type t_op;                  // Op
extern const codec::Type t_plan;                // Plan

// ---- enumerations and lists

extern const codec::Enum kLiteralValue;         // LiteralValue
extern const codec::Enum kCmpOp;                // CmpOp: Eq | Ne | Gt | Ge | Lt | Le
extern const codec::Type t_cmp_op;
extern const codec::Enum kPred;                 // Pred: the 20 predicates
extern const codec::Type t_predicate_list;      // list of Pred
extern const codec::Enum kOp;                   // Op: the 47 plan operators
extern const codec::Type t_op_list;             // list of Op (the ops of a plan, a branch of FuseRrf)
extern const codec::Record kPlan;               // Plan { ops }

extern const codec::Enum kEdgeDirection;        // Out | In | Both
extern const codec::Type t_edge_direction;
extern const codec::Enum kTimeAxis;             // Valid | Transaction
extern const codec::Type t_time_axis;
extern const codec::Enum kPropagateModel;       // noisy_or | cascade { samples, seed }
extern const codec::Type t_propagate_model;
extern const codec::Enum kShapeKeep;            // conforming | violating
extern const codec::Type t_shape_keep;
extern const codec::Enum kJsonPathOp;           // Exists | Eq { value } | Contains { value }
extern const codec::Type t_json_path_op;

// ---- operator bodies (struct variants of Op)

extern const codec::Record kOpScan, kOpScanAll, kOpFilter, kOpLimit, kOpProject;
extern const codec::Record kOpTraverse, kOpExpand, kOpPropagate, kOpAsOf;
extern const codec::Record kOpRank, kOpRankEmbed, kOpRankNodeDistance, kOpRankMentions, kOpRankMmr,
    kOpRankText, kOpFuseRrf;
extern const codec::Record kOpReason, kOpSparqlBgp, kOpValidateShape, kOpUdf;

// ---- predicate bodies (struct variants of Pred)

extern const codec::Record kPredEq, kPredGtNum, kPredLtNum, kPredCmp, kPredIn, kPredBetween, kPredIsNull;
extern const codec::Record kPredAnd, kPredOr, kPredNot, kPredJsonPath;

}  // namespace ov::protocol::query
